import { isFilePart, isTextPart, type ConversationMessage } from "../../../lib/chat/messages";
import { AttachmentTiles } from "./AttachmentTiles";

/** What the user sent: the files, then the text in a bubble. */
export function UserMessage({ message }: { message: ConversationMessage }) {
  const text = message.parts
    .filter(isTextPart)
    .map((part) => part.text)
    .join("\n")
    .trim();
  return (
    <div className="flex flex-col items-end gap-2">
      <AttachmentTiles parts={message.parts.filter(isFilePart)} />
      {text !== "" && (
        <div className="max-w-[85%] rounded-2xl bg-secondary px-4 py-2 text-[15px] whitespace-pre-wrap text-secondary-foreground">
          {text}
        </div>
      )}
    </div>
  );
}
