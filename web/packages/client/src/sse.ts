/** Incremental decoding of server-sent event streams into validated platform events. */
import { StreamTransportError, abortError } from "./errors";
import { parsePlatformEvent, type PlatformEvent } from "./wire/events";
import { WireError, ROOT_PATH } from "./wire/validation";

export interface SseFrame {
  readonly event: string;
  readonly data: string;
}

const LINE_FEED = 10;
const CARRIAGE_RETURN = 13;

/**
 * Decodes a text/event-stream body fed in pieces of any size. Lines end at
 * CR, LF or CRLF (even when the pair is split across pieces). Frames are
 * delivered synchronously from `push`, in body order.
 */
export class SseDecoder {
  private readonly decoder = new TextDecoder("utf-8");
  private readonly onFrame: (frame: SseFrame) => void;
  private parts: string[] = [];
  private data: string[] = [];
  private event = "message";
  private skipLineFeed = false;
  private firstText = true;

  constructor(onFrame: (frame: SseFrame) => void) {
    this.onFrame = onFrame;
  }

  push(bytes: Uint8Array): void {
    this.scan(this.decoder.decode(bytes, { stream: true }));
  }

  /** Flushes the text decoder; an unfinished line or event is dropped. */
  finish(): void {
    this.scan(this.decoder.decode());
    this.parts = [];
    this.data = [];
    this.event = "message";
  }

  private scan(text: string): void {
    if (text.length === 0) return;
    if (this.firstText) {
      this.firstText = false;
      if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    }
    let start = 0;
    for (let index = 0; index < text.length; index += 1) {
      const code = text.charCodeAt(index);
      if (code === LINE_FEED && this.skipLineFeed && index === start && this.parts.length === 0) {
        this.skipLineFeed = false;
        start = index + 1;
        continue;
      }
      this.skipLineFeed = false;
      if (code !== LINE_FEED && code !== CARRIAGE_RETURN) continue;
      this.parts.push(text.slice(start, index));
      const line = this.parts.join("");
      this.parts = [];
      this.skipLineFeed = code === CARRIAGE_RETURN;
      start = index + 1;
      this.line(line);
    }
    if (start < text.length) {
      this.parts.push(text.slice(start));
      this.skipLineFeed = false;
    }
  }

  private line(line: string): void {
    if (line === "") {
      if (this.data.length > 0) {
        const frame = { event: this.event, data: this.data.join("\n") };
        this.data = [];
        this.event = "message";
        this.onFrame(frame);
      }
      this.data = [];
      this.event = "message";
      return;
    }
    if (line.startsWith(":")) return;
    const colon = line.indexOf(":");
    const field = colon === -1 ? line : line.slice(0, colon);
    let value = colon === -1 ? "" : line.slice(colon + 1);
    if (value.startsWith(" ")) value = value.slice(1);
    if (field === "data") this.data.push(value);
    else if (field === "event") this.event = value === "" ? "message" : value;
  }
}

/** Parses and validates one frame's data as a platform event. */
export function frameEvent(frame: SseFrame): PlatformEvent {
  let value: unknown;
  try {
    value = JSON.parse(frame.data);
  } catch {
    throw new WireError(ROOT_PATH, "JSON event data");
  }
  return parsePlatformEvent(value, frame.event);
}

/**
 * Reads a response body as a stream of validated platform events. Resolves
 * at the end of the body; rejects on abort, transport failure or an invalid
 * event (the events before it have been delivered).
 */
export async function readEventStream(
  body: ReadableStream<Uint8Array>,
  onEvent: (event: PlatformEvent) => void,
  signal?: AbortSignal,
): Promise<void> {
  if (signal?.aborted) throw abortError();
  const reader = body.getReader();
  const onAbort = () => {
    reader.cancel().catch(() => undefined);
  };
  signal?.addEventListener("abort", onAbort, { once: true });
  const decoder = new SseDecoder((frame) => onEvent(frameEvent(frame)));
  try {
    for (;;) {
      let result: ReadableStreamReadResult<Uint8Array>;
      try {
        result = await reader.read();
      } catch (error) {
        if (signal?.aborted) throw abortError();
        throw new StreamTransportError(error);
      }
      if (signal?.aborted) throw abortError();
      if (result.done) {
        decoder.finish();
        return;
      }
      decoder.push(result.value);
    }
  } finally {
    signal?.removeEventListener("abort", onAbort);
    reader.cancel().catch(() => undefined);
    try {
      reader.releaseLock();
    } catch {
      // Already released.
    }
  }
}

/** Waits `delay` milliseconds; rejects with the abort error when the signal fires first. */
export function waitForReconnect(delay: number, signal?: AbortSignal): Promise<void> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) {
      reject(abortError());
      return;
    }
    const onAbort = () => {
      clearTimeout(timer);
      reject(abortError());
    };
    const timer = setTimeout(() => {
      signal?.removeEventListener("abort", onAbort);
      resolve();
    }, delay);
    signal?.addEventListener("abort", onAbort, { once: true });
  });
}
