import { useMemo, useState } from "react";
import { t } from "@lumaro/localization";
import { displayName, fileKind, formatFileSize, previewKind, type FileRecord } from "../../lib/files/file-kinds";
import { DocumentViewer, SELF_SCROLLING_KINDS } from "./DocumentViewer";
import { FileDownload } from "./FileDownload";
import { FileIcon } from "./FileIcon";
import { useNarrow } from "./useNarrow";

/** Below this panel width the download is an icon instead of a pill. */
const NARROW_PANEL_REM = 26;

export interface DocumentPanelProps {
  readonly fileId: string;
  readonly title?: string;
  readonly actionCard?: boolean;
  /** The platform's record of the file; without it the panel cannot tell how to show the file. */
  readonly file?: FileRecord;
}

/** One file in the side panel: its name, kind and size, the download, and its viewer. */
export function DocumentPanel({ fileId, title, file }: DocumentPanelProps) {
  const [header, setHeader] = useState<HTMLElement | null>(null);
  const narrow = useNarrow(header, NARROW_PANEL_REM);
  const record = useMemo(
    () => (file !== undefined && title !== undefined && file.title === null ? { ...file, title } : file),
    [file, title],
  );
  if (record === undefined || record.id !== fileId) return null;
  const kind = previewKind(record);
  const name = displayName(record);
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3" data-testid="document-panel" data-kind={kind}>
      <header ref={setHeader} className="flex items-center gap-2.5">
        <FileIcon file={record} size={20} />
        <div className="min-w-0 flex-1">
          <h2 className="m-0 truncate text-[15px] font-semibold" title={record.filename}>
            {name}
          </h2>
          <p className="m-0 text-[12px] text-muted-foreground">
            {t("viewer.kindAndSize", { kind: fileKind(record), size: formatFileSize(record.size) })}
          </p>
        </div>
        <FileDownload file={record} appearance={narrow ? "icon" : "pill"} />
      </header>
      <div
        key={record.id}
        className={SELF_SCROLLING_KINDS.has(kind) ? "min-h-0 flex-1" : "min-h-0 flex-1 overflow-auto"}
        data-testid="document-viewer"
      >
        <DocumentViewer file={record} />
      </div>
    </div>
  );
}
