import { FileText, X } from "lucide-react";
import { t } from "@lumaro/localization";
import { formatFileSize, isViewableImage } from "../../../lib/chat/attachments";
import type { DraftFile } from "../../../lib/chat/drafts";

const REMOVE_CLASS =
  "absolute -top-1.5 -right-1.5 grid size-5 cursor-pointer place-items-center rounded-full border border-border bg-background p-0 text-foreground shadow-sm focus-visible:outline-2 focus-visible:outline-ring";

function Preview({ file }: { readonly file: DraftFile }) {
  if (file.url !== null && isViewableImage(file.mediaType)) {
    return <img src={file.url} alt={file.filename} className="size-14 rounded-lg border border-border object-cover" />;
  }
  return (
    <div className="flex h-14 max-w-48 items-center gap-2 rounded-lg border border-border bg-muted px-2.5">
      <FileText size={18} aria-hidden="true" className="flex-none text-muted-foreground" />
      <div className="min-w-0 text-xs">
        <div className="truncate font-medium">{file.filename}</div>
        <div className="text-muted-foreground">{formatFileSize(file.file.size)}</div>
      </div>
    </div>
  );
}

/** The files attached to the draft, each with its remove button. */
export function AttachmentTiles({
  files,
  onRemove,
}: {
  readonly files: readonly DraftFile[];
  onRemove(id: string): void;
}) {
  if (files.length === 0) return null;
  return (
    <ul className="m-0 flex list-none flex-wrap gap-2 px-3 pt-3 pb-0" data-testid="composer-attachments">
      {files.map((file) => (
        <li key={file.id} className="relative">
          <Preview file={file} />
          <button
            type="button"
            className={REMOVE_CLASS}
            aria-label={t("chat.attachment.remove", { name: file.filename })}
            onClick={() => onRemove(file.id)}
          >
            <X size={12} aria-hidden="true" />
          </button>
        </li>
      ))}
    </ul>
  );
}
