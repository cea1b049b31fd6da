import { useState } from "react";
import type { HistoryMessage } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { StatePlaceholder } from "@lumaro/ui";
import { useAgentConfig, useChatHistory, useHomeChat } from "../../hooks/platform";
import { historyToMessages } from "../../lib/chat/history";
import { agentDisplayName } from "../agent/usePauseAgent";
import { ChatConversation } from "../chat/ChatConversation";
import { ConversationSkeleton } from "../chat/ConversationSkeleton";
import { historyNeedsMarkdown, useMarkdownReady } from "../chat/markdown-code";

function HomeConversation({ chatId, history }: { chatId: string; history: readonly HistoryMessage[] }) {
  const agentName = agentDisplayName(useAgentConfig().data);
  // The conversation starts from the history as first read; later reads reach it through `history`.
  const [initialMessages] = useState(() => historyToMessages(history));
  return (
    <div className="h-full min-h-0" data-testid="home-conversation">
      <ChatConversation chatId={chatId} initialMessages={initialMessages} history={history} agentName={agentName} />
    </div>
  );
}

/** The main conversation with the agent. */
export function HomeView() {
  const home = useHomeChat();
  const history = useChatHistory(home.data?.id);
  const formattedTextReady = useMarkdownReady(history.data !== undefined && historyNeedsMarkdown(history.data.items));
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
  if (home.data === undefined || history.data === undefined || !history.isFetchedAfterMount || !formattedTextReady)
    return <ConversationSkeleton testId="home-loading" />;
  return <HomeConversation key={home.data.chat_id} chatId={home.data.chat_id} history={history.data.items} />;
}
