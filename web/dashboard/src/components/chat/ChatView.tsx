import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type HistoryMessage, type SideChat } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { ClientLink, useRouter } from "../../application/use-navigation";
import { useAgentConfig, useChatHistory, useHomeChat } from "../../hooks/platform";
import { historyToMessages } from "../../lib/chat/history";
import { sideChatTitle } from "../../lib/side-chats/titles";
import { agentDisplayName } from "../agent/usePauseAgent";
import { SideChatMenu } from "../side-chats/SideChatMenu";
import { useSideChats } from "../side-chats/useSideChats";
import { ChatConversation } from "./ChatConversation";
import { ConversationSkeleton } from "./ConversationSkeleton";
import { historyNeedsMarkdown, useMarkdownReady } from "./markdown-code";

function Unavailable({ agentName }: { agentName: string }) {
  return (
    <section
      className="mx-auto my-12 grid max-w-[380px] justify-items-center gap-2 px-6 text-center"
      role="alert"
      data-testid="chat-unavailable"
    >
      <h2 className="m-0 text-[17px] font-semibold">{t("chat.unavailableTitle")}</h2>
      <p className="mx-0 mt-0 mb-2 text-[13px] leading-[1.45] text-muted-foreground">{t("chat.unavailableDetail")}</p>
      <ClientLink href="/home" className={SECONDARY_BUTTON_CLASS}>
        {t("chat.backTo", { name: agentName })}
      </ClientLink>
    </section>
  );
}

function ArchivedNotice({ chat }: { chat: SideChat }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const restore = useMutation({
    mutationFn: () => api.updateSideChat(chat.chat_id, { archived: false }),
    onSuccess: () => void queryClient.invalidateQueries({ queryKey: ["side-chats"] }),
    onError: () => toast.error(t("sideChats.restoreFailed")),
  });
  return (
    <div
      className="flex items-center justify-center gap-3 border-t border-border p-4 text-[13px]"
      data-testid="chat-archived"
    >
      <span className="text-muted-foreground">{t("sideChats.archivedTitle")}</span>
      <button
        type="button"
        className={SECONDARY_BUTTON_CLASS}
        disabled={restore.isPending}
        onClick={() => restore.mutate()}
      >
        {t("sideChats.restore")}
      </button>
    </div>
  );
}

function SideConversation({
  chat,
  history,
  agentName,
}: {
  chat: SideChat;
  history: readonly HistoryMessage[];
  agentName: string;
}) {
  const [initialMessages] = useState(() => historyToMessages(history));
  const archived = chat.archived_at !== null;
  return (
    <ChatConversation
      chatId={chat.chat_id}
      initialMessages={initialMessages}
      history={history}
      agentName={agentName}
      subtitle={sideChatTitle(chat)}
      menu={<SideChatMenu chat={chat} />}
      closedNotice={archived ? <ArchivedNotice chat={chat} /> : undefined}
    />
  );
}

/** A side chat's screen; the main conversation's own session id leads home instead. */
export function ChatView({ sessionId }: { sessionId: string }) {
  const navigation = useRouter();
  const home = useHomeChat();
  const agentName = agentDisplayName(useAgentConfig().data);
  const active = useSideChats({ archived: false });
  const archived = useSideChats({ archived: true });
  const history = useChatHistory(sessionId);
  const formattedTextReady = useMarkdownReady(history.data !== undefined && historyNeedsMarkdown(history.data.items));
  const isHome = home.data?.id === sessionId;
  const leaving = isHome && navigation.pathname !== "/home";
  useEffect(() => {
    if (leaving) navigation.replace("/home", { scroll: false });
  }, [leaving, navigation]);
  if (isHome) return null;
  const chat = [...(active.data ?? []), ...(archived.data ?? [])].find((candidate) => candidate.id === sessionId);
  const missing = active.data !== undefined && archived.data !== undefined && chat === undefined;
  const historyFailed = history.isError && history.data === undefined;
  let body;
  if (missing || historyFailed) body = <Unavailable agentName={agentName} />;
  else if (chat === undefined || history.data === undefined || !history.isFetchedAfterMount || !formattedTextReady)
    body = <ConversationSkeleton testId="chat-loading" />;
  else body = <SideConversation key={chat.chat_id} chat={chat} history={history.data.items} agentName={agentName} />;
  return (
    <div className="h-full min-h-0" data-testid="screen-chat" data-argument={sessionId}>
      {body}
    </div>
  );
}
