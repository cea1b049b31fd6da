/** Test support: folds chunks with the chat library, and replays recorded stream events into messages. */
import { parsePlatformEvent, type PlatformEvent } from "@lumaro/client";
import { readUIMessageStream } from "ai";
import type { ConversationMessage, MessageMetadata, ReplyChunk } from "./messages";
import { jobResultMessage, place, postMessage } from "./posts";
import type { Receipt, RequestState } from "./reconcile";
import { RunChunkMapper } from "./run-mapper";

/** The message the chat library builds from a reply's chunks (errors in the stream are collected). */
export async function fold(
  chunks: readonly ReplyChunk[],
  errors: string[] = [],
): Promise<ConversationMessage | undefined> {
  const stream = new ReadableStream<ReplyChunk>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk);
      controller.close();
    },
  });
  let last: ConversationMessage | undefined;
  for await (const message of readUIMessageStream<ConversationMessage>({
    stream,
    onError: (error) => errors.push(String(error)),
  })) {
    last = message;
  }
  return last && JSON.parse(JSON.stringify(last));
}

export function events(values: readonly object[]): PlatformEvent[] {
  return values.map((value) => parsePlatformEvent(value));
}

export interface Replayed {
  readonly messages: readonly ConversationMessage[];
  readonly receipts: Map<string, Receipt>;
  readonly requests: Map<string, RequestState>;
}

/**
 * What a conversation holds after the stream's events, as the stream hub
 * will build it: the user's sent messages (by request, in order), one reply
 * per main run, posts, and a result placeholder per finished helper.
 */
export async function replay(recorded: readonly PlatformEvent[], sent: ReadonlyMap<string, string>): Promise<Replayed> {
  let messages: readonly ConversationMessage[] = [];
  const receipts = new Map<string, Receipt>();
  const requests = new Map<string, RequestState>();
  const helpers = new Map<string, string | null>();
  const chunks = new Map<string, ReplyChunk[]>();
  const mappers = new Map<string, RunChunkMapper>();
  const callRuns = new Map<string, string>();
  const mapperOf = (runId: string) =>
    mappers.get(runId) ?? mappers.set(runId, new RunChunkMapper(() => "now")).get(runId)!;
  const feed = (runId: string, event: PlatformEvent) => {
    const produced = mapperOf(runId).map(event);
    chunks.set(runId, [...(chunks.get(runId) ?? []), ...produced]);
    const start = produced.find((chunk) => chunk.type === "start");
    // The reply takes its place when it opens; its parts are folded in at the end.
    if (start) messages = place(messages, { id: runId, role: "assistant", metadata: start.messageMetadata, parts: [] });
  };

  for (const event of recorded) {
    switch (event.type) {
      case "request_state":
        requests.set(event.request_id, event);
        if (event.status === "queued" && sent.has(event.request_id)) {
          const metadata: MessageMetadata = {
            kind: "user",
            runId: null,
            entryIds: [],
            saved: false,
            requestId: event.request_id,
          };
          messages = place(messages, {
            id: `client-${event.request_id}`,
            role: "user",
            metadata,
            parts: [{ type: "text", text: sent.get(event.request_id)! }],
          });
        }
        break;
      case "post":
        messages = place(
          messages,
          postMessage(event, () => "now"),
        );
        break;
      case "run_start":
        if (event.source === "job") helpers.set(event.run_id, event.label);
        else feed(event.run_id, event);
        break;
      case "approval": {
        const runId =
          callRuns.get(event.tool_call_id) ?? [...mappers].findLast(([, mapper]) => !mapper.isFinished)?.[0];
        if (runId) feed(runId, event);
        break;
      }
      case "memory_edit":
        break;
      default:
        if (helpers.has(event.run_id)) {
          if (event.type === "run_end")
            messages = place(
              messages,
              jobResultMessage(event.run_id, helpers.get(event.run_id)!, () => "now"),
            );
          if (event.type === "run_persisted") receipts.set(event.run_id, event);
          break;
        }
        if (event.type === "tool_start") callRuns.set(event.tool_call_id, event.run_id);
        if (event.type === "run_persisted") receipts.set(event.run_id, event);
        feed(event.run_id, event);
    }
  }
  const replies = await Promise.all(
    [...chunks].map(async ([runId, runChunks]) => [runId, await fold(runChunks)] as const),
  );
  for (const [runId, message] of replies) {
    if (message) messages = messages.map((existing) => (existing.id === runId ? message : existing));
  }
  return { messages, receipts, requests };
}
