import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import type { FileRecord } from "../../lib/files/file-kinds";
import { FileDownload } from "./FileDownload";
import { FileIcon } from "./FileIcon";

export interface UnavailableViewProps {
  readonly file: FileRecord;
  readonly title: string;
  readonly hint?: string;
  /** Offered beside the download when the failure may pass. */
  onRetry?(): void;
}

/** What a file shows when it has no view here: its icon, why, and the download. */
export function UnavailableView({ file, title, hint, onRetry }: UnavailableViewProps) {
  return (
    <div
      className="grid justify-items-center gap-2 px-6 py-12 text-center"
      role="status"
      data-testid="file-unavailable"
    >
      <FileIcon file={file} size={32} />
      <p className="m-0 text-[15px] font-medium">{title}</p>
      {hint !== undefined && <p className="m-0 text-[13px] text-muted-foreground">{hint}</p>}
      <div className="mt-2 flex gap-2">
        {onRetry && (
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={onRetry}>
            {t("viewer.retry")}
          </button>
        )}
        <FileDownload file={file} appearance="pill" />
      </div>
    </div>
  );
}
