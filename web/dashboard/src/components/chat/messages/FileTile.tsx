import {
  File,
  FileArchive,
  FileAudio,
  FileImage,
  FileSpreadsheet,
  FileText,
  FileVideo,
  type LucideIcon,
} from "lucide-react";
import type { Attachment } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useSidePanel } from "../../../application/SidePanelWorkspace";
import { formatFileSize } from "../../../lib/chat/attachments";
import { previewKind } from "../../../lib/files/file-kinds";
import { FileThumbnail, hasThumbnail } from "../../files/FileThumbnail";

export function fileKindIcon(mediaType: string): LucideIcon {
  const type = mediaType.toLowerCase();
  if (type.startsWith("image/")) return FileImage;
  if (type.startsWith("audio/")) return FileAudio;
  if (type.startsWith("video/")) return FileVideo;
  if (/spreadsheet|excel|csv/.test(type)) return FileSpreadsheet;
  if (/zip|tar|compressed|archive/.test(type)) return FileArchive;
  if (type.startsWith("text/") || /pdf|document|word|markdown|json/.test(type)) return FileText;
  return File;
}

const TILE_CLASS =
  "flex max-w-72 items-center gap-2.5 rounded-xl border border-border bg-card px-3 py-2 text-left text-[13px] text-card-foreground";

export interface FileTileProps {
  readonly name: string | null | undefined;
  readonly mediaType: string;
  /** The platform's record of the file; without one the tile opens nothing. */
  readonly attachment: Attachment | null;
}

/** A file as a tile: its kind, name and size; it opens the file in the side panel. */
export function FileTile({ name, mediaType, attachment }: FileTileProps) {
  const panel = useSidePanel();
  const Icon = fileKindIcon(mediaType);
  const shownName = name?.trim() ? name.trim() : t("chat.message.attachedFile");
  const content = (
    <>
      <Icon aria-hidden className="size-5 flex-none text-muted-foreground" />
      <span className="min-w-0">
        <span className="block truncate font-medium">{shownName}</span>
        {attachment && <span className="block text-muted-foreground">{formatFileSize(attachment.size)}</span>}
      </span>
    </>
  );
  if (!attachment) return <div className={TILE_CLASS}>{content}</div>;
  const title = attachment.title ?? shownName;
  const kind = previewKind(attachment);
  const button = (
    <button
      type="button"
      className={`${TILE_CLASS} cursor-pointer hover:bg-accent`}
      onClick={() => panel.showItem({ kind: "file", id: attachment.id, title, file: attachment })}
    >
      {content}
    </button>
  );
  if (!hasThumbnail(kind)) return button;
  return (
    <div className="grid max-w-72 overflow-hidden rounded-xl border border-border bg-card [&>button]:rounded-none [&>button]:border-0">
      <FileThumbnail file={attachment} kind={kind} />
      {button}
    </div>
  );
}
