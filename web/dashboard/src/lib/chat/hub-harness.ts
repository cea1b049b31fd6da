/** Test support: a stream hub fed by hand through a scripted event source, with timers run by the test. */
import type { RunSource } from "@lumaro/client";
import type { StreamCallbacks, StreamFactory } from "./stream-factory";
import type { Timers } from "./stream-connection";
import { ChatStreamHub, type ResolveSource } from "./stream-hub";

export class ManualTimers implements Timers {
  readonly pending = new Map<number, { callback: () => void; ms: number }>();
  private next = 0;
  set(callback: () => void, ms: number): number {
    this.pending.set(++this.next, { callback, ms });
    return this.next;
  }
  clear(handle: unknown): void {
    this.pending.delete(handle as number);
  }
  /** Runs every pending timer once and answers their delays. */
  fire(): number[] {
    const due = [...this.pending.values()];
    this.pending.clear();
    for (const timer of due) timer.callback();
    return due.map((timer) => timer.ms);
  }
}

export interface Harness {
  readonly hub: ChatStreamHub;
  readonly timers: ManualTimers;
  /** The callbacks of the newest connection the hub opened. */
  connection(): StreamCallbacks;
  readonly opened: () => number;
  /** Sends events as frames named by their type. */
  send(...events: object[]): void;
  /** Lookups asked for, by run id, with their resolvers. */
  readonly lookups: Map<string, { resolve(source: RunSource | null): void; reject(error: Error): void }>;
}

export function harness(resolveSource?: ResolveSource): Harness {
  const connections: StreamCallbacks[] = [];
  const lookups: Harness["lookups"] = new Map();
  const timers = new ManualTimers();
  const factory: StreamFactory = (_url, _types, callbacks) => {
    connections.push(callbacks);
    return { close: () => undefined };
  };
  const lookup: ResolveSource =
    resolveSource ?? ((runId) => new Promise((resolve, reject) => lookups.set(runId, { resolve, reject })));
  const hub = new ChatStreamHub("/api/agents/stream", lookup, factory, { timers, now: () => 0 });
  const connection = () => connections.at(-1)!;
  return {
    hub,
    timers,
    connection,
    opened: () => connections.length,
    send: (...events) => {
      for (const event of events) connection().onMessage((event as { type: string }).type, JSON.stringify(event));
    },
    lookups,
  };
}

/** Events of one run in a chat, written briefly. */
export function runEvents(chatId: string, runId: string) {
  const base = { chat_id: chatId, run_id: runId };
  return {
    start: (source = "chat", extra: object = {}) => ({ type: "run_start", ...base, source, label: null, ...extra }),
    delta: (delta: string, segment = "seg-1") => ({ type: "text_delta", ...base, segment_id: segment, delta }),
    toolStart: (id: string, name: string) => ({ type: "tool_start", ...base, tool_call_id: id, name, arguments: {} }),
    toolEnd: (id: string, isError = false) => ({
      type: "tool_end",
      ...base,
      tool_call_id: id,
      is_error: isError,
      preview: "ok",
      attachments: [],
    }),
    status: (text: string) => ({ type: "run_status", ...base, text }),
    responseEnd: (entryId: string, segment = "seg-1") => ({
      type: "response_end",
      ...base,
      segment_id: segment,
      entry_id: entryId,
    }),
    end: (error = "") => ({ type: "run_end", ...base, error }),
    persisted: (entryIds: string[] = [], source = "chat") => ({
      type: "run_persisted",
      ...base,
      entry_ids: entryIds,
      source,
      label: null,
      error: "",
    }),
  };
}

export function post(chatId: string, id: string, source = "task") {
  return { type: "post", chat_id: chatId, run_id: null, id, source, label: null, text: "Posted", attachments: [] };
}

export function requestState(
  chatId: string,
  requestId: string,
  status: string,
  runId: string | null = null,
  inputEntryId: string | null = null,
) {
  return {
    type: "request_state",
    request_id: requestId,
    chat_id: chatId,
    run_id: runId,
    input_entry_id: inputEntryId,
    source: "chat",
    label: null,
    error: "",
    status,
  };
}

/** Lets pending promise callbacks run. */
export const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
