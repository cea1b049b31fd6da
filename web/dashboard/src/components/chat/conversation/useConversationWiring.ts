/**
 * Keeps one conversation's messages in step with the stream hub and the
 * stored history: live posts, helper results, resumed replies, acknowledged
 * messages and the reconciliation with what the platform saved.
 */
import type { UseChatHelpers } from "@ai-sdk/react";
import type { HistoryMessage } from "@lumaro/client";
import { useCallback, useEffect, useMemo, useRef } from "react";
import { inputParts } from "../../../lib/chat/attachments";
import type { ConversationMessage } from "../../../lib/chat/messages";
import { jobResultMessage, place, postMessage } from "../../../lib/chat/posts";
import { reconcileHistory } from "../../../lib/chat/reconcile";
import { prepareResume } from "../../../lib/chat/resume";
import { inHistory, withRequestIds, type SubmittedInput } from "../../../lib/chat/submitted-inputs";
import { useLiveRuns, useReceipts, useRequestStates, useSubmittedInputs } from "../../../hooks/useHubState";
import { useChatStream } from "../ChatStreamProvider";

type Chat = UseChatHelpers<ConversationMessage>;

export function isStreamingStatus(status: Chat["status"]): boolean {
  return status === "submitted" || status === "streaming";
}

function sameList(a: readonly ConversationMessage[], b: readonly ConversationMessage[]): boolean {
  return a.length === b.length && a.every((message, i) => message === b[i]);
}

function unsavedUserMessage(input: SubmittedInput): ConversationMessage {
  return {
    id: input.messageId,
    role: "user",
    metadata: { kind: "user", runId: null, entryIds: [], saved: false, requestId: input.requestId },
    parts: inputParts(input.input),
  };
}

/** The window's messages of this chat that the platform acknowledged but that neither the list nor the history shows. */
function missingInputs(
  chatId: string,
  messages: readonly ConversationMessage[],
  submitted: readonly SubmittedInput[],
  history: readonly HistoryMessage[],
  inputEntryOf: (requestId: string) => string | null,
): ConversationMessage[] {
  const shown = new Set(messages.map((message) => message.id));
  return submitted
    .filter(
      (input) =>
        input.chatId === chatId &&
        !input.inputPersisted &&
        !shown.has(input.messageId) &&
        !inHistory(history, input.requestId, inputEntryOf(input.requestId)),
    )
    .map(unsavedUserMessage);
}

export interface WiringInput {
  readonly chatId: string;
  readonly chat: Chat;
  readonly history: readonly HistoryMessage[];
  readonly canonical: readonly ConversationMessage[];
}

/** Resumes the reply stream when there is something to follow and nothing follows it yet. */
export function useResume(chatId: string, chat: Chat): () => void {
  const { transport } = useChatStream();
  const latest = useRef(chat);
  latest.current = chat;
  return useCallback(() => {
    const current = latest.current;
    if (transport.isStreaming || isStreamingStatus(current.status)) return;
    const followed = transport.resumable(chatId);
    if (followed === null) return;
    if (followed.kind === "run") current.setMessages((messages) => prepareResume(messages, followed.runId));
    void current.resumeStream();
  }, [chatId, transport]);
}

export function useConversationWiring({ chatId, chat, history, canonical }: WiringInput): void {
  const { hub, transport, openChat } = useChatStream();
  const { status, messages, setMessages } = chat;
  const streaming = isStreamingStatus(status);
  const resume = useResume(chatId, chat);
  const busy = useRef(false);
  busy.current = streaming || transport.isStreaming;
  const held = useRef<ConversationMessage[]>([]);
  const submitted = useSubmittedInputs();
  const requests = useRequestStates();
  const receipts = useReceipts();
  const live = useLiveRuns();

  useEffect(() => openChat.open(chatId), [openChat, chatId]);

  useEffect(() => {
    const offChat = hub.subscribe(chatId, {
      onEvent(event) {
        if (event.type === "post") {
          const message = postMessage(event);
          if (busy.current || transport.isStreaming) held.current.push(message);
          else setMessages((current) => [...place(current, message)]);
        } else if (event.type === "request_state") {
          const mine = hub.submittedInputs().some((input) => input.requestId === event.request_id);
          if (mine && event.status === "assigned") resume();
        } else if (event.type !== "approval" && event.type !== "memory_edit" && !transport.isStreaming) {
          resume();
        }
      },
    });
    const offWindow = hub.subscribeAll({
      onEvent(event) {
        if (event.type !== "run_end" || event.chat_id !== chatId || hub.runSource(event.run_id) !== "job") return;
        const result = jobResultMessage(event.run_id, hub.runLog(event.run_id)?.label ?? null);
        setMessages((current) => [...place(current, result)]);
      },
    });
    return () => {
      offChat();
      offWindow();
    };
  }, [hub, transport, chatId, resume, setMessages]);

  // Not after an error: a reply that keeps failing is tried again by the user, not in a loop.
  useEffect(() => {
    if (status === "ready" && !transport.isStreaming && transport.resumable(chatId) !== null) resume();
  }, [status, transport, chatId, resume, submitted, requests, live]);

  useEffect(() => hub.reconcileInputs(chatId, history), [hub, chatId, history]);

  const receiptMap = useMemo(() => new Map(receipts.map((receipt) => [receipt.run_id, receipt])), [receipts]);
  const requestMap = useMemo(() => new Map(requests.map((request) => [request.request_id, request])), [requests]);

  useEffect(() => {
    // One update per change: two in one commit would each start from the same, older list.
    if (streaming || transport.isStreaming) return;
    const posts = held.current;
    held.current = [];
    const placed = posts.reduce<readonly ConversationMessage[]>(place, messages);
    const marked = withRequestIds(placed, submitted);
    const withInputs = [
      ...(sameList(marked, placed) ? placed : marked),
      ...missingInputs(chatId, placed, submitted, history, (id) => requestMap.get(id)?.input_entry_id ?? null),
    ];
    const next = reconcileHistory(withInputs, canonical, history, receiptMap, requestMap);
    if (!sameList(next, messages)) setMessages([...next]);
  }, [streaming, transport, chatId, messages, submitted, history, canonical, receiptMap, requestMap, setMessages]);
}
