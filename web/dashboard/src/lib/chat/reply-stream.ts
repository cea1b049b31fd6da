/**
 * One reply's stream of message chunks, fed by the stream hub: it follows a
 * live run, a message already acknowledged, or a message it sends itself.
 */
import type { Accepted, PlatformEvent } from "@lumaro/client";
import type { MessageInput } from "./attachments";
import { chatError } from "./chat-errors";
import { ChunkBatch, type BatchClock } from "./chunk-batch";
import type { ReplyChunk } from "./messages";
import { RunChunkMapper } from "./run-mapper";
import type { ChatStreamHub } from "./stream-hub";

export type SendInput = (chatId: string, input: MessageInput, messageId: string) => Promise<Accepted>;

export type Followed =
  | { readonly kind: "run"; readonly runId: string; readonly events: readonly PlatformEvent[] }
  | { readonly kind: "request"; readonly requestId: string }
  | { readonly kind: "submission"; readonly messageId: string; readonly input: MessageInput };

type StreamHub = Pick<
  ChatStreamHub,
  "subscribe" | "subscribeRequests" | "requestState" | "replayRun" | "isThreadRun" | "acceptInput"
>;

export interface ReplyStreamOptions {
  readonly hub: StreamHub;
  readonly chatId: string;
  readonly followed: Followed;
  readonly send: SendInput;
  readonly signal?: AbortSignal;
  /** Told once when the stream has finished, failed or been cancelled. */
  readonly onClosed: () => void;
  /** Ends each batch of chunks handed over together; by default, the next task. */
  readonly batches?: BatchClock;
}

export function runStream({
  hub,
  chatId,
  followed,
  send,
  signal,
  onClosed,
  batches,
}: ReplyStreamOptions): ReadableStream<ReplyChunk> {
  const mapper = new RunChunkMapper();
  let runId = followed.kind === "run" ? followed.runId : null;
  let requestId = followed.kind === "request" ? followed.requestId : null;
  let done = false;
  const cleanups: (() => void)[] = [];
  let end: (error?: unknown) => void = () => undefined;

  const stop = () => {
    if (done) return false;
    done = true;
    for (const cleanup of cleanups) cleanup();
    onClosed();
    return true;
  };

  return new ReadableStream<ReplyChunk>({
    start(controller) {
      const batch = new ChunkBatch((chunks) => {
        for (const chunk of chunks) controller.enqueue(chunk);
      }, batches);
      cleanups.push(() => batch.stop());
      end = (error?: unknown) => {
        if (done) return;
        batch.drain();
        stop();
        if (error === undefined) controller.close();
        else controller.error(error);
      };
      const push = (chunks: readonly ReplyChunk[]) => {
        if (done) return;
        batch.add(chunks);
        if (mapper.isFinished) end();
      };
      const accept = (event: PlatformEvent) => {
        if (done || event.type === "post" || event.type === "request_state" || event.type === "memory_edit") return;
        if (event.type === "approval") return push(mapper.map(event));
        if (runId === null || event.run_id !== runId || !hub.isThreadRun(runId)) return;
        push(mapper.map(event));
      };
      const resolve = () => {
        if (done || runId !== null || requestId === null) return;
        const state = hub.requestState(requestId);
        if (state === null || state.status === "queued") return;
        if (state.chat_id !== chatId) return end(chatError("web.chat.error.acknowledgementElsewhere"));
        if (state.status === "unknown") return end(chatError("web.chat.error.deliveryUnconfirmed"));
        if (state.status === "unanswered")
          return end(state.error ? new Error(state.error) : chatError("web.chat.error.noAnswer"));
        if (!state.run_id || !state.input_entry_id) return end(chatError("web.chat.error.missingSavedIdentity"));
        runId = state.run_id;
        for (const event of hub.replayRun(chatId, runId)) accept(event);
      };
      const guarded = (step: () => void) => () => {
        try {
          step();
        } catch (error) {
          end(error);
        }
      };

      if (signal?.aborted) return end();
      const onAbort = () => end();
      signal?.addEventListener("abort", onAbort, { once: true });
      cleanups.push(() => signal?.removeEventListener("abort", onAbort));
      cleanups.push(
        hub.subscribe(chatId, {
          onEvent: (event) => guarded(() => accept(event))(),
          onReset: () => {
            if (runId !== null) push(mapper.close());
          },
        }),
      );
      cleanups.push(hub.subscribeRequests(guarded(resolve)));
      if (followed.kind === "run") guarded(() => followed.events.forEach(accept))();
      guarded(resolve)();
      if (followed.kind === "submission") void submit(followed.messageId, followed.input);

      async function submit(messageId: string, input: MessageInput) {
        try {
          const accepted = await send(chatId, input, messageId);
          if (accepted.chat_id !== chatId) throw chatError("web.chat.error.acknowledgementElsewhere");
          hub.acceptInput(messageId, accepted, input);
          requestId = accepted.request_id;
          resolve();
        } catch (error) {
          end(error);
        }
      }
    },
    cancel() {
      stop();
    },
  });
}
