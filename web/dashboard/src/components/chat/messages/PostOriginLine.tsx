import { t } from "@lumaro/localization";
import type { OriginLine } from "../../../lib/chat/post-origin";

/** Where a post came from, and when. */
export function PostOriginLine({
  line,
  onOpenSideChat,
}: {
  line: OriginLine;
  onOpenSideChat: (chatId: string) => void;
}) {
  const { source, time } = line;
  return (
    <p className="text-[12px] text-muted-foreground" data-post-origin>
      {source?.kind === "side-chat" && (
        <button
          type="button"
          className="cursor-pointer border-0 bg-transparent p-0 text-inherit underline underline-offset-2 hover:text-foreground"
          onClick={() => onOpenSideChat(source.chatId)}
        >
          {t("chat.message.sideChat")}
        </button>
      )}
      {source?.kind === "text" && source.text}
      {source !== null && time !== null && " · "}
      {time}
    </p>
  );
}
