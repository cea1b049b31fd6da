import { useQueryClient } from "@tanstack/react-query";
import { Download } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, SECONDARY_BUTTON_CLASS, Spinner } from "@lumaro/ui";
import { useApplicationRuntime } from "../../application/runtime";
import { displayName, type FileRecord } from "../../lib/files/file-kinds";
import { fileBytes } from "../../lib/files/file-queries";

export interface FileDownloadProps {
  readonly file: FileRecord;
  readonly appearance: "icon" | "pill";
}

function errorText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error) return error;
  return t("viewer.readFailed");
}

/** Saves the file's bytes through the runtime (on the desktop, into Downloads). */
export function FileDownload({ file, appearance }: FileDownloadProps) {
  const api = useApplicationApi();
  const runtime = useApplicationRuntime();
  const queryClient = useQueryClient();
  const [busy, setBusy] = useState(false);
  const download = async () => {
    setBusy(true);
    try {
      await runtime.saveFile(file.filename, file.media_type, await fileBytes(api, queryClient, file));
    } catch (error) {
      toast.error(errorText(error));
    } finally {
      setBusy(false);
    }
  };
  const icon = busy ? <Spinner size={14} /> : <Download aria-hidden="true" size={15} />;
  return (
    <button
      type="button"
      className={
        appearance === "pill" ? `${SECONDARY_BUTTON_CLASS} inline-flex items-center gap-1.5` : ICON_BUTTON_CLASS
      }
      aria-label={t("viewer.downloadNamed", { name: displayName(file) })}
      title={t("viewer.download")}
      disabled={busy}
      data-testid="file-download"
      onClick={() => void download()}
    >
      {icon}
      {appearance === "pill" && <span>{t("viewer.download")}</span>}
    </button>
  );
}
