/** Sending in a conversation: a message, a steering message while a reply runs, stop, retry, send again, continue. */
import type { UseChatHelpers } from "@ai-sdk/react";
import { useCallback, useRef, useState } from "react";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { inputOf, inputParts, type MessageInput } from "../../../lib/chat/attachments";
import { retryMessageId } from "../../../lib/chat/message-ids";
import type { ConversationMessage } from "../../../lib/chat/messages";
import type { SubmittedInput } from "../../../lib/chat/submitted-inputs";
import { useChatStream } from "../ChatStreamProvider";
import { preloadMarkdown } from "../markdown-code";
import { isStreamingStatus, useResume } from "./useConversationWiring";

type Chat = UseChatHelpers<ConversationMessage>;

/** A message sent while a reply runs, until the platform acknowledges it. */
export interface SteeringInput {
  readonly messageId: string;
  readonly input: MessageInput;
  readonly error?: string;
}

export interface Sending {
  readonly steering: readonly SteeringInput[];
  send(input: MessageInput, messageId?: string): Promise<void>;
  stop(): void;
  retry(): void;
  retrySteering(messageId: string): void;
  sendAgain(submitted: SubmittedInput): void;
  continueReply(): void;
}

const newId = () => crypto.randomUUID();

export function useSending(chatId: string, chat: Chat): Sending {
  const api = useApplicationApi();
  const { hub, transport } = useChatStream();
  const resume = useResume(chatId, chat);
  const [steering, setSteering] = useState<readonly SteeringInput[]>([]);
  const latest = useRef(chat);
  latest.current = chat;

  const steer = useCallback(
    async (input: MessageInput, messageId: string) => {
      setSteering((list) => [...list.filter((item) => item.messageId !== messageId), { messageId, input }]);
      try {
        const accepted = await api.sendChatMessage(chatId, {
          text: input.text,
          attachment_ids: input.attachments.map((file) => file.id),
          client_id: messageId,
        });
        hub.acceptInput(messageId, accepted, input);
        setSteering((list) => list.filter((item) => item.messageId !== messageId));
      } catch (error) {
        const failed = { messageId, input, error: errorText(error) };
        setSteering((list) => list.map((item) => (item.messageId === messageId ? failed : item)));
      }
    },
    [api, chatId, hub],
  );

  const send = useCallback(
    async (input: MessageInput, messageId: string = newId()) => {
      preloadMarkdown(); // the reply is formatted text
      const current = latest.current;
      if (isStreamingStatus(current.status) || transport.isStreaming) return steer(input, messageId);
      const at = new Date().toISOString();
      current.setMessages((messages) => messages.filter((message) => message.id !== messageId));
      // Handed over once the chat library has taken it: the reply streams on without the composer waiting
      // (it would hold the draft and the stop button until the reply ended). A failure is the chat's error.
      void current
        .sendMessage({
          id: messageId,
          role: "user",
          metadata: { kind: "user", at, runId: null, entryIds: [], saved: false },
          parts: inputParts(input),
        })
        .catch(() => undefined);
    },
    [steer, transport],
  );

  const stop = useCallback(() => {
    api.interruptChat(chatId).catch(() => toast.error(t("chat.stopFailed")));
  }, [api, chatId]);

  const retry = useCallback(() => {
    const current = latest.current;
    const newest = hub
      .submittedInputs()
      .filter((input) => input.chatId === chatId)
      .at(-1);
    const state = newest ? hub.requestState(newest.requestId) : null;
    const runSaved = state?.run_id != null && hub.receipt(state.run_id) !== null;
    if (newest && state?.status !== "unanswered" && !runSaved) {
      hub.recheckRequest(newest.requestId);
      current.clearError();
      resume();
      return;
    }
    const last = current.messages.findLast((message) => message.role === "user");
    if (!last) return;
    const sent = new Set(hub.submittedInputs().map((input) => input.messageId));
    void send(inputOf(last), retryMessageId(last, sent));
  }, [hub, chatId, resume, send]);

  const retrySteering = useCallback(
    (messageId: string) => {
      const failed = steering.find((item) => item.messageId === messageId);
      if (failed) void send(failed.input, messageId);
    },
    [steering, send],
  );

  const sendAgain = useCallback(
    (submitted: SubmittedInput) => {
      hub.markResent(submitted.requestId);
      void send(submitted.input);
    },
    [hub, send],
  );

  const continueReply = useCallback(() => void send({ text: t("thread.continue"), attachments: [] }), [send]);

  return { steering, send, stop, retry, retrySteering, sendAgain, continueReply };
}
