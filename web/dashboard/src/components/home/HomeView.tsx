import type { HistoryMessage } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { StatePlaceholder } from "@lumaro/ui";
import { useChatHistory, useHomeChat } from "../../hooks/platform";
import "./home.css";

/** Four grey message shapes while the conversation loads. */
function ConversationSkeleton() {
  return (
    <div className="home-skeleton" aria-busy="true" data-testid="home-loading">
      {["agent", "user", "agent", "user"].map((side, index) => (
        <span key={index} className={`home-skeleton__message home-skeleton__message--${side}`} />
      ))}
    </div>
  );
}

/** The stored messages of the main conversation, as plain text. */
function ConversationText({ chatId, messages }: { chatId: string; messages: readonly HistoryMessage[] }) {
  const shown = messages.filter((message) => (message.role === "user" || message.role === "assistant") && message.content !== "");
  return (
    <ol className="home-conversation" data-testid="home-conversation" data-chat-id={chatId}>
      {shown.map((message) => (
        <li key={message.id} className={`home-conversation__message home-conversation__message--${message.role}`} data-role={message.role}>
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
  if (home.data === undefined || history.data === undefined || !history.isFetchedAfterMount) return <ConversationSkeleton />;
  return <ConversationText key={home.data.chat_id} chatId={home.data.chat_id} messages={history.data.items} />;
}
