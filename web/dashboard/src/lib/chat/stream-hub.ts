/**
 * The one event stream of the signed-in user's agent: parses and
 * de-duplicates its events, tracks live runs, receipts, message delivery
 * states and helper-run logs, and fans events out per conversation. After a
 * broken connection every subscriber is told to resynchronise, since the
 * stream is never resumed.
 */
import {
  PLATFORM_EVENT_TYPES,
  parsePlatformEvent,
  type Accepted,
  type HistoryMessage,
  type PlatformEvent,
  type PlatformEventOf,
  type RunSource,
} from "@lumaro/client";
import { approvalConversation } from "../approvals/routing";
import type { MessageInput } from "./attachments";
import { chatError } from "./chat-errors";
import { LiveRuns, type LiveRun, type RunEvent } from "./live-runs";
import { replacesRequest, type ChatRequestState } from "./request-states";
import { RunLogs, type RunLog } from "./run-logs";
import { StreamConnection, type Timers } from "./stream-connection";
import type { StreamFactory } from "./stream-factory";
import { acknowledged, inHistory, type SubmittedInput } from "./submitted-inputs";

export const COMPLETED_RUN_LIMIT = 1024;
export const POST_LIMIT = 1024;

const THREAD_SOURCES: ReadonlySet<string> = new Set(["chat", "task", "trigger"]);
const AT_ONCE: ReadonlySet<string> = new Set(["post", "approval", "request_state", "run_start", "run_persisted"]);

export type Receipt = PlatformEventOf<"run_persisted">;
export type ResolveSource = (runId: string) => Promise<RunSource | null>;

export interface HubListener {
  onEvent(event: PlatformEvent): void;
  onReset?(): void;
}

export interface ActiveRun {
  readonly runId: string;
  readonly events: readonly PlatformEvent[];
}

interface RunInProgress {
  readonly chatId: string;
  readonly events: PlatformEvent[];
}

export function isRunEvent(event: PlatformEvent): event is RunEvent {
  return (
    event.type !== "post" && event.type !== "approval" && event.type !== "request_state" && event.type !== "memory_edit"
  );
}

/** The conversations an event is shown in. */
function routedChats(event: PlatformEvent): string[] {
  if (event.type === "approval") {
    const routed = approvalConversation(event.chat_id, event.delivery_chat_id);
    return routed === null || routed === event.chat_id ? [event.chat_id] : [event.chat_id, routed];
  }
  return "chat_id" in event ? [event.chat_id] : [];
}

function streamedRequest(event: PlatformEventOf<"request_state">): ChatRequestState {
  const { request_id, chat_id, run_id, input_entry_id, source, label, error, status } = event;
  return {
    request_id,
    chat_id,
    run_id,
    input_entry_id,
    source,
    label,
    error: error === "" ? null : error,
    status,
    reason: null,
  };
}

class Signal {
  private readonly listeners = new Set<() => void>();
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }
  emit(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

export class ChatStreamHub {
  private readonly chatListeners = new Map<string, Set<HubListener>>();
  private readonly windowListeners = new Set<HubListener>();
  private readonly memoryListeners = new Set<(event: PlatformEventOf<"memory_edit">) => void>();
  private readonly inProgress = new Map<string, RunInProgress>();
  private readonly live: LiveRuns;
  private readonly logs: RunLogs;
  private readonly receiptMap = new Map<string, Receipt>();
  private receiptList: readonly Receipt[] = [];
  private readonly seenPosts = new Set<string>();
  private readonly requests = new Map<string, ChatRequestState>();
  private requestList: readonly ChatRequestState[] = [];
  private readonly inputs = new Map<string, SubmittedInput>();
  private inputList: readonly SubmittedInput[] = [];
  private readonly learned = new Map<string, RunSource>();
  private readonly held = new Map<string, PlatformEvent[]>();
  private readonly connection: StreamConnection;
  private readonly liveSignal = new Signal();
  private readonly logSignal = new Signal();
  private logList: readonly RunLog[] | null = null;
  private readonly receiptSignal = new Signal();
  private readonly requestSignal = new Signal();
  private resent: ReadonlySet<string> = new Set();
  private readonly resentSignal = new Signal();

  constructor(
    url: string,
    private readonly resolveSource: ResolveSource,
    createStream: StreamFactory,
    options: { readonly timers?: Timers; readonly now?: () => number } = {},
  ) {
    this.live = new LiveRuns(options.now);
    this.logs = new RunLogs(options.now);
    this.connection = new StreamConnection(
      url,
      PLATFORM_EVENT_TYPES,
      createStream,
      { onMessage: (type, data) => this.receiveFrame(type, data), onRecovered: () => this.reset() },
      options.timers,
    );
  }

  start(): void {
    this.connection.start();
  }

  stop(): void {
    this.connection.stop();
  }

  subscribe(chatId: string, listener: HubListener): () => void {
    const set = this.chatListeners.get(chatId) ?? new Set();
    set.add(listener);
    this.chatListeners.set(chatId, set);
    return () => {
      set.delete(listener);
      if (set.size === 0 && this.chatListeners.get(chatId) === set) this.chatListeners.delete(chatId);
    };
  }

  subscribeAll(listener: HubListener): () => void {
    this.windowListeners.add(listener);
    return () => void this.windowListeners.delete(listener);
  }

  subscribeMemoryEdits(listener: (event: PlatformEventOf<"memory_edit">) => void): () => void {
    this.memoryListeners.add(listener);
    return () => void this.memoryListeners.delete(listener);
  }

  subscribeLiveRuns = (listener: () => void) => this.liveSignal.subscribe(listener);
  subscribeRunLogs = (listener: () => void) => this.logSignal.subscribe(listener);
  subscribeReceipts = (listener: () => void) => this.receiptSignal.subscribe(listener);
  subscribeRequests = (listener: () => void) => this.requestSignal.subscribe(listener);

  liveRuns = (): readonly LiveRun[] => this.live.list();
  receipts = (): readonly Receipt[] => this.receiptList;
  requestStates = (): readonly ChatRequestState[] => this.requestList;
  submittedInputs = (): readonly SubmittedInput[] => this.inputList;

  /** Every run log, as one list that stays the same until a log changes. */
  runLogs = (): readonly RunLog[] => (this.logList ??= this.logs.list());

  runLog(runId: string): RunLog | null {
    return this.logs.get(runId);
  }

  receipt(runId: string): Receipt | null {
    return this.receiptMap.get(runId) ?? null;
  }

  requestState(requestId: string): ChatRequestState | null {
    return this.requests.get(requestId) ?? null;
  }

  /** The latest thread run of the chat that is still live, with a copy of its events. */
  activeRun(chatId: string): ActiveRun | null {
    const runs = [...this.inProgress].filter(
      ([runId, run]) => run.chatId === chatId && this.live.has(runId) && this.isThreadRun(runId),
    );
    const latest = runs.at(-1);
    return latest ? { runId: latest[0], events: [...latest[1].events] } : null;
  }

  /** A run's recorded events and its receipt if known. */
  replayRun(chatId: string, runId: string): PlatformEvent[] {
    const run = this.inProgress.get(runId);
    if (run && run.chatId !== chatId) throw chatError("web.chat.error.replyElsewhere");
    const receipt = this.receiptMap.get(runId);
    if (receipt && receipt.chat_id !== chatId) throw chatError("web.chat.error.receiptElsewhere");
    return [...(run?.events ?? []), ...(receipt ? [receipt] : [])];
  }

  hasEndedRun(runId: string): boolean {
    return (
      this.receiptMap.has(runId) ||
      (this.inProgress.get(runId)?.events.some((event) => event.type === "run_end") ?? false)
    );
  }

  runSource(runId: string): RunSource | null {
    return this.live.source(runId) ?? this.receiptMap.get(runId)?.source ?? this.learned.get(runId) ?? null;
  }

  isThreadRun(runId: string): boolean {
    const source = this.runSource(runId);
    return source === null || THREAD_SOURCES.has(source);
  }

  learnSource(runId: string, source: RunSource): void {
    if (this.learned.has(runId)) return;
    this.learned.set(runId, source);
    if (this.live.learnSource(runId, source)) this.liveSignal.emit();
  }

  /** Injects a receipt obtained by polling; it counts exactly as a streamed one. */
  receiveReceipt(event: Receipt): void {
    this.dispatch(event);
  }

  /** Forgets a run whose end will never be heard of, so that its conversation stops waiting for it. */
  abandonRun(runId: string): void {
    this.inProgress.delete(runId);
    this.held.delete(runId);
    if (this.live.remove(runId)) this.liveSignal.emit();
  }

  acceptInput(messageId: string, accepted: Accepted, input: MessageInput): void {
    this.inputs.set(messageId, acknowledged(this.inputs.get(messageId), messageId, accepted, input));
    this.publishInputs();
  }

  reconcileInputs(chatId: string, historyRows: readonly HistoryMessage[]): void {
    let changed = false;
    for (const submitted of [...this.inputs.values()]) {
      if (submitted.chatId !== chatId) continue;
      const state = this.requests.get(submitted.requestId);
      if (!inHistory(historyRows, submitted.requestId, state?.input_entry_id ?? null)) continue;
      if (state && (state.status === "unanswered" || (state.run_id !== null && this.receiptMap.has(state.run_id)))) {
        this.inputs.delete(submitted.messageId);
        this.requests.delete(submitted.requestId);
        changed = true;
      } else if (!submitted.inputPersisted) {
        this.inputs.set(submitted.messageId, { ...submitted, inputPersisted: true });
        changed = true;
      }
    }
    if (changed) this.publishInputs();
  }

  /** Remembers that the user sent a request's message again, so that its delivery notice stays away. */
  markResent(requestId: string): void {
    if (this.resent.has(requestId)) return;
    this.resent = new Set([...this.resent, requestId]);
    this.resentSignal.emit();
  }

  isResent(requestId: string): boolean {
    return this.resent.has(requestId);
  }

  subscribeResent = (listener: () => void) => this.resentSignal.subscribe(listener);
  /** The resent request ids, as a new set after every change. */
  resentRequests = (): ReadonlySet<string> => this.resent;

  recheckRequest(requestId: string): void {
    if (this.requests.get(requestId)?.status !== "unknown") return;
    this.requests.delete(requestId);
    this.publishRequests();
  }

  receiveRequest(request: ChatRequestState): void {
    if (!replacesRequest(this.requests.get(request.request_id), request)) return;
    this.requests.set(request.request_id, request);
    this.publishRequests();
  }

  private publishLogs(): void {
    this.logList = null;
    this.logSignal.emit();
  }

  private publishRequests(): void {
    this.requestList = [...this.requests.values()];
    this.requestSignal.emit();
  }

  private publishInputs(): void {
    this.inputList = [...this.inputs.values()];
    this.requestList = [...this.requests.values()];
    this.requestSignal.emit();
  }

  // Reading the stream

  private receiveFrame(type: string, data: string): void {
    let event: PlatformEvent;
    try {
      event = parsePlatformEvent(JSON.parse(data), type);
    } catch {
      return;
    }
    this.admit(event);
  }

  private admit(event: PlatformEvent): void {
    if (event.type === "memory_edit") {
      for (const listener of [...this.memoryListeners]) listener(event);
      return;
    }
    if (AT_ONCE.has(event.type) || !isRunEvent(event)) return this.dispatch(event);
    const runId = event.run_id;
    const held = this.held.get(runId);
    if (held) return void held.push(event);
    if (this.live.has(runId) || this.runSource(runId) !== null) return this.dispatch(event);
    this.held.set(runId, [event]);
    void this.lookUp(runId);
  }

  private async lookUp(runId: string): Promise<void> {
    let source: RunSource | null = null;
    try {
      source = await this.resolveSource(runId);
    } catch {
      source = null;
    }
    const held = this.held.get(runId);
    if (!held) return;
    if (source !== null && this.runSource(runId) === null) this.learnSource(runId, source);
    this.held.delete(runId);
    for (const event of held) this.dispatch(event);
  }

  private dispatch(event: PlatformEvent): void {
    if (event.type === "post") {
      if (event.source === "job") return;
      const key = JSON.stringify([event.chat_id, event.id]);
      if (this.seenPosts.has(key)) return;
      this.seenPosts.add(key);
      if (this.seenPosts.size > POST_LIMIT) this.seenPosts.delete(this.seenPosts.values().next().value!);
    } else if (isRunEvent(event) && this.receiptMap.has(event.run_id)) {
      return;
    }
    this.record(event);
    for (const listener of [...this.windowListeners]) listener.onEvent(event);
    // A logged run (a helper, a check-in, a reminder) never streams into a conversation.
    if (isRunEvent(event) && !this.isThreadRun(event.run_id)) return;
    for (const chatId of routedChats(event)) {
      for (const listener of [...(this.chatListeners.get(chatId) ?? [])]) listener.onEvent(event);
    }
  }

  private record(event: PlatformEvent): void {
    if (event.type === "request_state") return this.receiveRequest(streamedRequest(event));
    if (event.type === "approval") {
      const chats = routedChats(event);
      for (const run of this.inProgress.values()) if (chats.includes(run.chatId)) run.events.push(event);
      return;
    }
    if (!isRunEvent(event)) return;
    if (event.type === "run_persisted") this.storeReceipt(event);
    if (event.type === "run_start") this.learned.set(event.run_id, event.source);
    if (this.live.track(event, this.learned.get(event.run_id) ?? null)) this.liveSignal.emit();
    if (!this.isThreadRun(event.run_id)) {
      this.logs.record(event, this.runSource(event.run_id));
      this.publishLogs();
      return;
    }
    if (event.type === "run_persisted") return void this.inProgress.delete(event.run_id);
    const run = this.inProgress.get(event.run_id) ?? { chatId: event.chat_id, events: [] };
    run.events.push(event);
    this.inProgress.set(event.run_id, run);
  }

  private storeReceipt(receipt: Receipt): void {
    this.receiptMap.set(receipt.run_id, receipt);
    const referred = new Set([...this.inputs.values()].map((input) => input.requestId));
    const pinnedRuns = new Set<string>();
    for (const [requestId, state] of [...this.requests]) {
      if (state.run_id === null) continue;
      if (referred.has(requestId)) pinnedRuns.add(state.run_id);
      else if (state.run_id === receipt.run_id) this.requests.delete(requestId);
    }
    this.requestList = [...this.requests.values()];
    while (this.receiptMap.size > COMPLETED_RUN_LIMIT) {
      const oldest = [...this.receiptMap.keys()].find((runId) => !pinnedRuns.has(runId));
      if (oldest === undefined) break;
      this.receiptMap.delete(oldest);
      if (!this.live.has(oldest) && !this.inProgress.has(oldest)) this.learned.delete(oldest);
      if (this.logs.forgetEnded(oldest)) this.publishLogs();
    }
    this.receiptList = [...this.receiptMap.values()];
    this.receiptSignal.emit();
  }

  /** Tells every subscriber to resynchronise from the platform's stored state. */
  private reset(): void {
    this.held.clear();
    this.live.publish();
    this.liveSignal.emit();
    for (const listener of [...this.windowListeners]) listener.onReset?.();
    for (const set of [...this.chatListeners.values()]) for (const listener of [...set]) listener.onReset?.();
  }
}
