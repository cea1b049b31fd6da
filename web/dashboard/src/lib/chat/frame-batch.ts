/**
 * Hands a reply's chunks to the chat library at most once per animation
 * frame. The first chunks go at once; those that follow before that update
 * has been painted wait, and go together just after the paint, with the text
 * deltas of one text joined into one, in time to be drawn in the next frame.
 * A page that falls behind the stream then applies all the words that came
 * meanwhile as one update, instead of working through a backlog of one-word
 * updates. Nothing is dropped or reordered.
 */
import type { ReplyChunk } from "./messages";

export interface FrameClock {
  request(run: () => void): unknown;
  cancel(handle: unknown): void;
}

interface AfterPaint {
  frame: number;
  task?: ReturnType<typeof setTimeout>;
}

/** A frame's length where nothing paints (no document): the batch still goes on. */
const FRAME_MS = 16;

/**
 * Runs a callback once the next frame has been painted: in a task queued from that frame's animation callbacks,
 * which run just before its paint. A change made there is drawn in the frame after.
 */
export const paintedFrames: FrameClock = {
  request(run) {
    const handle: AfterPaint = { frame: 0 };
    if (typeof requestAnimationFrame !== "function") handle.task = setTimeout(run, FRAME_MS);
    else handle.frame = requestAnimationFrame(() => (handle.task = setTimeout(run, 0)));
    return handle;
  },
  cancel(handle) {
    const { frame, task } = handle as AfterPaint;
    if (typeof cancelAnimationFrame === "function") cancelAnimationFrame(frame);
    clearTimeout(task);
  },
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

export class FrameBatch {
  private held: ReplyChunk[] = [];
  /** The paint of the last hand-over, while it is awaited. */
  private frame: unknown = null;

  constructor(
    private readonly deliver: (chunks: readonly ReplyChunk[]) => void,
    private readonly clock: FrameClock = paintedFrames,
  ) {}

  add(chunks: readonly ReplyChunk[]): void {
    this.held.push(...chunks);
    if (this.frame === null && this.held.length > 0) this.handOver();
  }

  /** Hands over what is held at once: the stream is about to end. */
  drain(): void {
    if (this.held.length > 0) this.deliver(this.take());
  }

  /** Drops what is held: nobody reads the stream any more. */
  stop(): void {
    this.held = [];
    if (this.frame !== null) this.clock.cancel(this.frame);
    this.frame = null;
  }

  private handOver(): void {
    const chunks = this.take();
    this.frame = this.clock.request(() => {
      this.frame = null;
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
