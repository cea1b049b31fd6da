import { useSidePanel } from "../../../application/SidePanelWorkspace";
import { attachmentOf, isViewableImage } from "../../../lib/chat/attachments";
import type { FileUIPart } from "../../../lib/chat/messages";
import { t } from "@lumaro/localization";
import type { Attachment } from "@lumaro/client";
import { FileTile } from "./FileTile";
import { useAttachmentImage } from "./useAttachmentImage";

const THUMB_CLASS = "size-28 flex-none overflow-hidden rounded-xl border border-border bg-muted";

function StoredImage({ attachment, name }: { attachment: Attachment; name: string }) {
  const panel = useSidePanel();
  const image = useAttachmentImage(attachment.id, attachment.media_type);
  const open = () =>
    panel.showItem({ kind: "file", id: attachment.id, title: attachment.title ?? name, file: attachment });
  return (
    <button type="button" className={`${THUMB_CLASS} cursor-pointer p-0`} onClick={open}>
      {image.state === "ready" && <img src={image.url} alt={name} className="size-full object-cover" />}
      {image.state === "loading" && (
        <span
          role="img"
          aria-label={t("chat.attachment.loadingImage")}
          className="block size-full animate-pulse bg-muted"
        />
      )}
      {image.state === "failed" && (
        <span className="grid size-full place-items-center p-2 text-center text-[12px] text-muted-foreground">
          {t("chat.attachment.previewUnavailable")}
        </span>
      )}
    </button>
  );
}

function Tile({ part }: { part: FileUIPart }) {
  const attachment = attachmentOf(part);
  const name = part.filename ?? attachment?.filename ?? "";
  if (isViewableImage(part.mediaType)) {
    const alt = name || t("chat.message.attachedFile");
    if (attachment) return <StoredImage attachment={attachment} name={alt} />;
    return <img src={part.url} alt={alt} className={`${THUMB_CLASS} object-cover`} />;
  }
  return <FileTile name={name} mediaType={part.mediaType} attachment={attachment} />;
}

/** The files of a user's message, right-aligned above its text. */
export function AttachmentTiles({ parts }: { parts: readonly FileUIPart[] }) {
  if (parts.length === 0) return null;
  return (
    <div className="flex flex-wrap justify-end gap-2">
      {parts.map((part, index) => (
        <Tile key={index} part={part} />
      ))}
    </div>
  );
}
