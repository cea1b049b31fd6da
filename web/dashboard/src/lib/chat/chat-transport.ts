/** The chat library's transport: each reply is a stream of message chunks built from the hub's events. */
import type { ChatTransport } from "ai";
import { inputOf, isEmptyInput } from "./attachments";
import { chatError } from "./chat-errors";
import type { BatchClock } from "./chunk-batch";
import type { ConversationMessage, ReplyChunk } from "./messages";
import { runStream, type Followed, type SendInput } from "./reply-stream";
import type { ChatStreamHub } from "./stream-hub";

type TransportHub = Parameters<typeof runStream>[0]["hub"] &
  Pick<ChatStreamHub, "submittedInputs" | "activeRun" | "hasEndedRun">;

export class AgentChatTransport implements ChatTransport<ConversationMessage> {
  /** A resumed reply is replayed from the run's start, so the library starts its message afresh. */
  readonly resumeStreamIsReplay = true;
  private open = 0;

  constructor(
    private readonly hub: TransportHub,
    private readonly options: { readonly send: SendInput; readonly batches?: BatchClock },
  ) {}

  get isStreaming(): boolean {
    return this.open > 0;
  }

  async sendMessages({
    chatId,
    messages,
    abortSignal,
  }: {
    chatId: string;
    messages: ConversationMessage[];
    abortSignal: AbortSignal | undefined;
  }) {
    const message = messages.findLast((candidate) => candidate.role === "user");
    const input = message ? inputOf(message) : { text: "", attachments: [] };
    if (!message || isEmptyInput(input)) throw chatError("web.chat.error.noMessage");
    const metadata = message.metadata;
    const known = metadata?.kind === "user" ? metadata.requestId : undefined;
    const requestId =
      known ?? this.hub.submittedInputs().find((submitted) => submitted.messageId === message.id)?.requestId;
    const followed: Followed =
      requestId !== undefined ? { kind: "request", requestId } : { kind: "submission", messageId: message.id, input };
    return this.stream(chatId, followed, abortSignal);
  }

  async reconnectToStream({
    chatId,
    abortSignal,
  }: {
    chatId: string;
    abortSignal?: AbortSignal;
  }): Promise<ReadableStream<ReplyChunk> | null> {
    const followed = this.resumable(chatId);
    return followed === null ? null : this.stream(chatId, followed, abortSignal);
  }

  /** What a reconnection of this chat would follow: a pending message, else the chat's live run. */
  resumable(chatId: string): Followed | null {
    const pending = this.hub
      .submittedInputs()
      .filter((submitted) => submitted.chatId === chatId)
      .findLast((submitted) => {
        const state = this.hub.requestState(submitted.requestId);
        if (state === null || state.status === "queued") return true;
        return state.status === "assigned" && state.run_id !== null && !this.hub.hasEndedRun(state.run_id);
      });
    if (pending) return { kind: "request", requestId: pending.requestId };
    const active = this.hub.activeRun(chatId);
    return active ? { kind: "run", runId: active.runId, events: active.events } : null;
  }

  private stream(chatId: string, followed: Followed, signal: AbortSignal | undefined): ReadableStream<ReplyChunk> {
    this.open += 1;
    return runStream({
      hub: this.hub,
      chatId,
      followed,
      send: this.options.send,
      signal,
      onClosed: () => (this.open -= 1),
      batches: this.options.batches,
    });
  }
}
