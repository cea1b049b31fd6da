import { useChat } from "@ai-sdk/react";
import { useCallback, useMemo, type ReactNode } from "react";
import type { HistoryMessage } from "@lumaro/client";
import {
  useAnyApprovalPending,
  useApprovalDecisions,
  useConversationApprovals,
  usePendingApprovals,
} from "../../hooks/approvals";
import { useChatRequests } from "../../hooks/useChatRequests";
import { useLiveRuns, useRequestStates, useResentRequests, useSubmittedInputs } from "../../hooks/useHubState";
import { useRunReceipts } from "../../hooks/useRunReceipts";
import { useActivityRuns, useThreadHelpers } from "../../hooks/useThreadHelpers";
import { inputParts, type MessageInput } from "../../lib/chat/attachments";
import { placeThreadHelpers } from "../../lib/chat/helper-placement";
import { historyToMessages } from "../../lib/chat/history";
import type { ConversationMessage } from "../../lib/chat/messages";
import { includeHistoryInputs } from "../../lib/chat/reconcile";
import { inHistory, withRequestIds } from "../../lib/chat/submitted-inputs";
import { ChatComposer } from "./composer/ChatComposer";
import { ComposerBanners } from "./composer/ComposerBanners";
import { useChatStream } from "./ChatStreamProvider";
import { ChatHeader } from "./ChatHeader";
import { useMarkdownPreloadWhenIdle } from "./markdown-code";
import { useConversationStatus } from "./conversation/useConversationStatus";
import { isStreamingStatus, useConversationWiring } from "./conversation/useConversationWiring";
import { useOpenNewFiles } from "./conversation/useOpenNewFiles";
import { useSending } from "./conversation/useSending";
import { ThreadRows, type ThreadContent } from "./thread/ThreadRows";

export interface ChatConversationProps {
  readonly chatId: string;
  readonly initialMessages: readonly ConversationMessage[];
  /** The stored history rows the initial messages were built from, as last fetched. */
  readonly history: readonly HistoryMessage[];
  readonly agentName: string;
  /** The side chat's title; absent in the main conversation. */
  readonly subtitle?: string;
  /** The side chat's menu. */
  readonly menu?: ReactNode;
  /** Stands in for the composer (an archived side chat). */
  readonly closedNotice?: ReactNode;
}

/**
 * The messages plus the stored user messages not yet among them. Most often
 * every stored one is there by its id, which is checked first in one pass.
 */
function withStoredInputs(
  messages: readonly ConversationMessage[],
  canonical: readonly ConversationMessage[],
  requests: Parameters<typeof includeHistoryInputs>[2],
): readonly ConversationMessage[] {
  const ids = new Set(messages.map((message) => message.id));
  if (canonical.every((message) => message.role !== "user" || ids.has(message.id))) return messages;
  return includeHistoryInputs(messages, canonical, requests);
}

function unsentMessage(messageId: string, input: Parameters<typeof inputParts>[0]): ConversationMessage {
  return {
    id: messageId,
    role: "user",
    metadata: { kind: "user", runId: null, entryIds: [], saved: false },
    parts: inputParts(input),
  };
}

/** A conversation with the agent: the main one or a side chat. Keyed by its chat id. */
export function ChatConversation({
  chatId,
  initialMessages,
  history,
  agentName,
  subtitle,
  menu,
  closedNotice,
}: ChatConversationProps) {
  const { transport, hub } = useChatStream();
  const chat = useChat<ConversationMessage>({ id: chatId, messages: [...initialMessages], transport });
  const canonical = useMemo(() => historyToMessages(history), [history]);
  useConversationWiring({ chatId, chat, history, canonical });
  useMarkdownPreloadWhenIdle();
  const sending = useSending(chatId, chat);
  const { send } = sending;
  const onSend = useCallback((input: MessageInput) => send(input), [send]);
  const delivery = useChatRequests(chatId);
  useRunReceipts(chatId, chat.messages);
  useOpenNewFiles(initialMessages, chat.messages);

  const requests = useRequestStates();
  const submitted = useSubmittedInputs();
  const resent = useResentRequests();
  const live = useLiveRuns();
  const requestMap = useMemo(() => new Map(requests.map((state) => [state.request_id, state])), [requests]);
  const visible = useMemo(
    // A message sent here is known by its request id at once, so its stored copy is not shown a second time
    // while the reply streams.
    () => withStoredInputs(withRequestIds(chat.messages, submitted), canonical, requestMap),
    [chat.messages, submitted, canonical, requestMap],
  );
  const helpers = useThreadHelpers(chatId, visible);
  const items = useMemo(
    () => placeThreadHelpers(visible, helpers.helpers, helpers.results),
    [visible, helpers.helpers, helpers.results],
  );
  const isHome = subtitle === undefined;
  const pendingApprovals = usePendingApprovals(chatId, isHome);
  const decisions = useApprovalDecisions(chatId);
  const waitingHere = useConversationApprovals(chatId, isHome);
  const anyApprovalPending = useAnyApprovalPending();
  const status = useConversationStatus({
    chatId,
    status: chat.status,
    messages: chat.messages,
    helpersWorking: helpers.working,
    approvalPending: anyApprovalPending,
    agentName,
    sideChat: !isHome,
  });
  const { done } = useActivityRuns();

  const mine = submitted.filter((input) => input.chatId === chatId);
  const shownRequests = new Set(
    visible.map((message) => (message.metadata?.kind === "user" ? message.metadata.requestId : undefined)),
  );
  const shownIds = new Set(visible.map((message) => message.id));
  const pendingInputs = mine
    .filter((input) => !shownIds.has(input.messageId) && !shownRequests.has(input.requestId))
    .filter(
      (input) =>
        !input.inputPersisted ||
        inHistory(history, input.requestId, requestMap.get(input.requestId)?.input_entry_id ?? null),
    )
    .map((input) => unsentMessage(input.messageId, input.input));
  const steering = sending.steering
    .filter((item) => !shownIds.has(item.messageId))
    .map((item) => ({ message: unsentMessage(item.messageId, item.input), error: item.error }));
  const notices = mine.flatMap((input) => {
    const state = requestMap.get(input.requestId);
    const failed = state?.status === "unknown" || state?.status === "unanswered";
    return failed && !resent.has(input.requestId) ? [{ submitted: input, state }] : [];
  });
  const nothingPending = pendingInputs.length === 0 && steering.length === 0;
  // The last message of the conversation itself: a helper's result belongs to its helper, wherever it landed.
  const last = items
    .flatMap((item) => (item.kind === "message" ? [item.message] : []))
    .findLast((message) => message.metadata?.kind !== "job-result");
  const lastRun = last?.metadata?.kind === "reply" ? last.metadata.runId : null;
  const stopped =
    !status.busy &&
    chat.error === undefined &&
    nothingPending &&
    lastRun !== null &&
    done.some((run) => run.run_id === lastRun && run.status === "stopped");
  const streamingId =
    chat.status === "streaming" && chat.messages.at(-1)?.role === "assistant" ? chat.messages.at(-1)!.id : null;
  const liveIds = new Set(live.map((run) => run.runId));
  const stoppedRuns = new Set(done.filter((run) => run.status === "stopped").map((run) => run.run_id));

  const content: ThreadContent = {
    chatId,
    agentName,
    isHome,
    greeting: visible.length === 0 && !status.busy,
    checklistBelow:
      isHome && visible.length > 0 && !visible.some((message) => message.role === "user") && nothingPending,
    items,
    pendingInputs,
    steering,
    notices,
    status: status.busy
      ? { text: status.line, startedAt: status.startedAt, hidden: status.line === status.headerLine }
      : null,
    stopped,
    closed: closedNotice !== undefined,
    error: chat.error?.message ?? null,
    confirming: delivery.confirming,
    decisions,
    pendingApprovals,
    streamingId,
    stoppedRuns,
    helperRunOf: helpers.results.runOf,
    isSettled: (message) => {
      const runId = message.metadata?.runId ?? null;
      return message.id !== streamingId && (runId === null || hub.hasEndedRun(runId) || !liveIds.has(runId));
    },
  };

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="chat-conversation" data-chat-id={chatId}>
      <ChatHeader
        agentName={agentName}
        subtitle={subtitle}
        statusLine={status.headerLine}
        busy={status.busy}
        menu={menu}
      />
      <ThreadRows
        content={content}
        actions={{
          retry: sending.retry,
          retrySteering: sending.retrySteering,
          sendAgain: sending.sendAgain,
          recheck: delivery.recheck,
          continueReply: sending.continueReply,
        }}
      />
      {closedNotice === undefined && (
        <ComposerBanners chatId={chatId} agentName={agentName} isHome={isHome} approvalCount={waitingHere.length} />
      )}
      {closedNotice ?? (
        <ChatComposer
          chatId={chatId}
          agentName={agentName}
          status={chat.status}
          busy={status.busy || isStreamingStatus(chat.status)}
          onSend={onSend}
          onStop={sending.stop}
          // The composer's own prop: it takes focus only when the conversation has nothing stored yet.
          // eslint-disable-next-line jsx-a11y/no-autofocus
          autoFocus={history.length === 0}
        />
      )}
    </div>
  );
}
