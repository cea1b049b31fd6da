import type { Attachment } from "@lumaro/client";
import { isAppPage, isInteractiveAnswer } from "../../../lib/files/file-kinds";
import { InteractiveAnswer } from "../../interactive/InteractiveAnswer";
import { FileTile } from "./FileTile";
import { ToolCard } from "./ToolCard";

/** A file in a reply: an interactive answer as its card, a tool as its preview card, anything else as a tile. */
export function ReplyFile({ attachment }: { attachment: Attachment }) {
  if (isInteractiveAnswer(attachment)) {
    return <InteractiveAnswer file={attachment} />;
  }
  return (
    <div className="flex">
      {isAppPage(attachment) ? (
        <ToolCard attachment={attachment} />
      ) : (
        <FileTile
          name={attachment.title ?? attachment.filename}
          mediaType={attachment.media_type}
          attachment={attachment}
        />
      )}
    </div>
  );
}
