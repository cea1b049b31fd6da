import type { HistoryMessage } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { StatePlaceholder } from "@lumaro/ui";
import { useChatHistory, useHomeChat } from "../../hooks/platform";

/** The column of the conversation, and of its skeleton while it loads. */
const COLUMN_CLASS = "mx-auto my-0 box-border flex w-[min(720px,100%)] list-none flex-col gap-3 p-6";
const BUBBLE_CLASS = "rounded-[14px]";

/** Four grey message shapes while the conversation loads. */
function ConversationSkeleton() {
  return (
    <div className={COLUMN_CLASS} aria-busy="true" data-testid="home-loading">
      {["agent", "user", "agent", "user"].map((side, index) => (
        <span
          key={index}
          className={`h-11 bg-muted ${BUBBLE_CLASS} ${side === "user" ? "w-[40%] self-end" : "w-[60%]"}`}
        />
      ))}
    </div>
  );
}

/** The stored messages of the main conversation, as plain text. */
function ConversationText({ chatId, messages }: { chatId: string; messages: readonly HistoryMessage[] }) {
  const shown = messages.filter(
    (message) => (message.role === "user" || message.role === "assistant") && message.content !== "",
  );
  return (
    <ol className={COLUMN_CLASS} data-testid="home-conversation" data-chat-id={chatId}>
      {shown.map((message) => (
        <li
          key={message.id}
          className={`max-w-[80%] px-3 py-2 text-[14px] leading-[1.45] whitespace-pre-wrap wrap-anywhere ${BUBBLE_CLASS} ${
            message.role === "user"
              ? "self-end bg-bubble-user text-bubble-user-foreground"
              : "bg-bubble-agent text-bubble-agent-foreground"
          }`}
          data-role={message.role}
        >
          {message.content}
        </li>
      ))}
    </ol>
  );
}

/** The main conversation with the agent. */
export function HomeView() {
  const home = useHomeChat();
  const history = useChatHistory(home.data?.id);
  const failed = (home.isError && home.data === undefined) || (history.isError && history.data === undefined);
  if (failed) {
    return (
      <StatePlaceholder
        alert
        testId="home-failed"
        title={t("home.loadFailedTitle")}
        detail={t("home.loadFailedDetail")}
        actionLabel={t("common.tryAgain")}
        onAction={() => {
          void home.refetch();
          if (home.data !== undefined) void history.refetch();
        }}
      />
    );
  }
  if (home.data === undefined || history.data === undefined || !history.isFetchedAfterMount)
    return <ConversationSkeleton />;
  return <ConversationText key={home.data.chat_id} chatId={home.data.chat_id} messages={history.data.items} />;
}
