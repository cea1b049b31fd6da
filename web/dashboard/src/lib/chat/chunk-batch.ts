/**
 * Hands a reply's chunks to the chat library in batches. The first chunks go
 * at once; those that follow before the next task of the page's own runs
 * (deliveries already queued behind the first) wait and go together, with the
 * text deltas of one text joined into one. A page that falls behind the
 * stream then applies all the words that came meanwhile as one update,
 * instead of working through a backlog of one-word updates. Nothing is
 * dropped or reordered, and nothing waits for a frame: a batch held until
 * after the next paint was drawn a whole frame later.
 */
import type { ReplyChunk } from "./messages";

export interface BatchClock {
  request(run: () => void): unknown;
  cancel(handle: unknown): void;
}

/** Runs a callback in a task after those already queued (the deliveries that came together). */
export const nextTask: BatchClock = {
  request: (run) => setTimeout(run, 0),
  cancel: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** The chunks in order, with each run of consecutive deltas of one text joined into one delta. */
export function joinTextDeltas(chunks: readonly ReplyChunk[]): ReplyChunk[] {
  const joined: ReplyChunk[] = [];
  for (const chunk of chunks) {
    const last = joined.at(-1);
    if (chunk.type === "text-delta" && last?.type === "text-delta" && last.id === chunk.id) {
      joined[joined.length - 1] = { ...last, delta: last.delta + chunk.delta };
    } else {
      joined.push(chunk);
    }
  }
  return joined;
}

export class ChunkBatch {
  private held: ReplyChunk[] = [];
  /** The clock's call that ends the current batch, while one is awaited. */
  private pending: unknown = null;

  constructor(
    private readonly deliver: (chunks: readonly ReplyChunk[]) => void,
    private readonly clock: BatchClock = nextTask,
  ) {}

  add(chunks: readonly ReplyChunk[]): void {
    this.held.push(...chunks);
    if (this.pending === null && this.held.length > 0) this.handOver();
  }

  /** Hands over what is held at once: the stream is about to end. */
  drain(): void {
    if (this.held.length > 0) this.deliver(this.take());
  }

  /** Drops what is held: nobody reads the stream any more. */
  stop(): void {
    this.held = [];
    if (this.pending !== null) this.clock.cancel(this.pending);
    this.pending = null;
  }

  private handOver(): void {
    const chunks = this.take();
    this.pending = this.clock.request(() => {
      this.pending = null;
      if (this.held.length > 0) this.handOver();
    });
    this.deliver(chunks);
  }

  private take(): ReplyChunk[] {
    const chunks = joinTextDeltas(this.held);
    this.held = [];
    return chunks;
  }
}
