/**
 * Keeps one event-stream connection open: reconnects with exponential
 * back-off after a failure and reports the first open after any failure, so
 * that its owner can resynchronise.
 */
import type { StreamCallbacks, StreamFactory, StreamSource } from "./stream-factory";

export const RETRY_INITIAL_MS = 1000;
export const RETRY_MAX_MS = 30000;

export interface ConnectionOwner {
  onMessage(type: string, data: string): void;
  /** The connection opened again after a failure. */
  onRecovered(): void;
}

export interface Timers {
  set(callback: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimers: Timers = {
  set: (callback, ms) => setTimeout(callback, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export class StreamConnection {
  private token = 0;
  private source: StreamSource | null = null;
  private timer: unknown = null;
  private delay = RETRY_INITIAL_MS;
  private running = false;
  private needsRecovery = false;

  constructor(
    private readonly url: string,
    private readonly types: readonly string[],
    private readonly createStream: StreamFactory,
    private readonly owner: ConnectionOwner,
    private readonly timers: Timers = realTimers,
  ) {}

  start(): void {
    if (this.running) return;
    this.running = true;
    this.open();
  }

  stop(): void {
    this.running = false;
    this.token += 1;
    this.cancelTimer();
    this.source?.close();
    this.source = null;
  }

  private cancelTimer(): void {
    if (this.timer !== null) this.timers.clear(this.timer);
    this.timer = null;
  }

  private open(): void {
    this.timer = null;
    const token = ++this.token;
    const current = () => token === this.token;
    const callbacks: StreamCallbacks = {
      onOpen: () => current() && this.opened(),
      onError: () => current() && this.failed(),
      onMessage: (type, data) => {
        if (!current()) return;
        try {
          this.owner.onMessage(type, data);
        } catch {
          this.failed();
        }
      },
    };
    try {
      const source = this.createStream(this.url, this.types, callbacks);
      if (current()) this.source = source;
      else source.close();
    } catch {
      if (current()) this.failed();
    }
  }

  private opened(): void {
    this.delay = RETRY_INITIAL_MS;
    if (!this.needsRecovery) return;
    this.needsRecovery = false;
    this.owner.onRecovered();
  }

  private failed(): void {
    this.token += 1;
    this.source?.close();
    this.source = null;
    this.needsRecovery = true;
    if (!this.running) return;
    this.cancelTimer();
    this.timer = this.timers.set(() => this.open(), this.delay);
    this.delay = Math.min(this.delay * 2, RETRY_MAX_MS);
  }
}
