// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  AuthenticationError,
  PlatformClient,
  PlatformError,
  SseDecoder,
  StreamTransportError,
  WireError,
  readEventStream,
  waitForReconnect,
  type PlatformEvent,
  type SseFrame,
} from "../src/index";
import { countingTokens, sendJson, startServer, type TestServer } from "./server";

const encoder = new TextEncoder();

function decodeAll(pieces: Uint8Array[]): SseFrame[] {
  const frames: SseFrame[] = [];
  const decoder = new SseDecoder((frame) => frames.push(frame));
  for (const piece of pieces) decoder.push(piece);
  decoder.finish();
  return frames;
}

function decode(text: string): SseFrame[] {
  return decodeAll([encoder.encode(text)]);
}

describe("SseDecoder", () => {
  const cases: Array<[string, string, SseFrame[]]> = [
    ["LF line ends", "data: a\n\n", [{ event: "message", data: "a" }]],
    ["CR line ends", "event: x\rdata: a\r\r", [{ event: "x", data: "a" }]],
    ["CRLF line ends", "data: a\r\n\r\n", [{ event: "message", data: "a" }]],
    ["empty data lines in between", "data: a\ndata:\ndata: b\n\n", [{ event: "message", data: "a\n\nb" }]],
    ["only one leading space removed", "data:  two\ndata:none\n\n", [{ event: "message", data: " two\nnone" }]],
    ["a field name without a colon", "data\n\n", [{ event: "message", data: "" }]],
    ["an empty event name", "event:\ndata: a\n\n", [{ event: "message", data: "a" }]],
    [
      "an event name without data that does not carry over",
      "event: x\n\ndata: a\n\n",
      [{ event: "message", data: "a" }],
    ],
    [
      "comments, ids and retries",
      "data: a\n: note\nid: 7\nretry: 10\nfoo: bar\ndata: b\n\n",
      [{ event: "message", data: "a\nb" }],
    ],
    ["a last event without its blank line", "data: a\n\ndata: b\n", [{ event: "message", data: "a" }]],
    ["a leading byte order mark", "\uFEFFdata: a\n\n", [{ event: "message", data: "a" }]],
    ["a byte order mark later in the body", "data: \uFEFFa\n\n", [{ event: "message", data: "\uFEFFa" }]],
    ["multi-byte text", "data: ñ😀€\n\n", [{ event: "message", data: "ñ😀€" }]],
  ];
  it.each(cases)("decodes %s", (_, text, frames) => {
    expect(decode(text)).toEqual(frames);
  });

  const body = encoder.encode(
    '\uFEFFevent: text_delta\r\ndata: {"a":"ñ😀"}\r\n\r\n: ping\rdata: x\r\rdata: y\n\ndata: \r\n\r\nevent: e\ndata: z\n\n',
  );
  const whole = decodeAll([body]);

  it("decodes the same frames at every split point", () => {
    expect(whole).toHaveLength(5);
    for (let split = 0; split <= body.length; split += 1) {
      expect(decodeAll([body.subarray(0, split), body.subarray(split)]), `split at ${split}`).toEqual(whole);
    }
  });

  it("decodes the same frames fed one byte at a time", () => {
    const bytes = Array.from(body, (byte) => Uint8Array.of(byte));
    expect(decodeAll(bytes)).toEqual(whole);
  });

  it("counts a CR and LF in different pieces as one line end", () => {
    expect(decodeAll([encoder.encode("data: a\r"), encoder.encode("\ndata: b\r"), encoder.encode("\n\r\n")])).toEqual([
      { event: "message", data: "a\nb" },
    ]);
  });

  it("propagates exceptions of the frame callback out of push", () => {
    const decoder = new SseDecoder(() => {
      throw new Error("listener failed");
    });
    expect(() => decoder.push(encoder.encode("data: a\n\n"))).toThrow("listener failed");
  });
});

function bodyOf(pieces: string[], options: { fail?: Error } = {}): ReadableStream<Uint8Array> {
  let index = 0;
  return new ReadableStream<Uint8Array>({
    pull(controller) {
      if (index < pieces.length) controller.enqueue(encoder.encode(pieces[index++]));
      else if (options.fail) controller.error(options.fail);
      else controller.close();
    },
  });
}

const delta = (id: string) =>
  JSON.stringify({ type: "text_delta", chat_id: "c", run_id: "r", segment_id: id, delta: id });

describe("readEventStream", () => {
  it("delivers validated events until the body ends", async () => {
    const events: PlatformEvent[] = [];
    await readEventStream(bodyOf([`data: ${delta("1")}\n\n`, `event: text_delta\ndata: ${delta("2")}\n\n`]), (event) =>
      events.push(event),
    );
    expect(events.map((event) => (event.type === "text_delta" ? event.delta : ""))).toEqual(["1", "2"]);
  });

  const failures: Array<[string, string[], string, string]> = [
    ["data that is not JSON", ["data: {oops\n\n"], "$", "JSON event data"],
    ["a name that differs from the type", [`event: run_end\ndata: ${delta("1")}\n\n`], "$.type", "event run_end"],
    [
      "an invalid event",
      [`data: ${JSON.stringify({ type: "text_delta", chat_id: "c" })}\n\n`],
      "$.run_id",
      "nonempty string",
    ],
  ];
  it.each(failures)("ends the read on %s after delivering earlier events", async (_, pieces, path, expectation) => {
    const events: PlatformEvent[] = [];
    let cancelled = false;
    const source = bodyOf([`data: ${delta("0")}\n\n`, ...pieces, `data: ${delta("9")}\n\n`]);
    const body = new ReadableStream<Uint8Array>({
      async pull(controller) {
        const reader = source.getReader();
        const next = await reader.read();
        reader.releaseLock();
        if (next.done) controller.close();
        else controller.enqueue(next.value);
      },
      cancel() {
        cancelled = true;
      },
    });
    const error = await readEventStream(body, (event) => events.push(event)).catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(WireError);
    expect(error).toMatchObject({ path, message: `Invalid platform payload at ${path}: expected ${expectation}` });
    expect(events).toHaveLength(1);
    expect(cancelled).toBe(true);
  });

  it("wraps a failed read in a transport error", async () => {
    const reason = new Error("socket reset");
    const error = await readEventStream(bodyOf([], { fail: reason }), () => undefined).catch(
      (failure: unknown) => failure,
    );
    expect(error).toBeInstanceOf(StreamTransportError);
    expect(error).toMatchObject({ message: "The event stream transport disconnected", reason });
  });

  it("fails with the abort error when aborted before or during the read", async () => {
    await expect(readEventStream(bodyOf([]), () => undefined, AbortSignal.abort())).rejects.toMatchObject({
      name: "AbortError",
    });
    const controller = new AbortController();
    const pending = new ReadableStream<Uint8Array>({ pull: () => new Promise(() => undefined) });
    const reading = readEventStream(pending, () => undefined, controller.signal);
    controller.abort();
    await expect(reading).rejects.toMatchObject({ name: "AbortError", message: "The request was aborted" });
  });
});

describe("waitForReconnect", () => {
  afterEach(() => vi.useRealTimers());

  it("waits the delay, or fails when aborted", async () => {
    vi.useFakeTimers();
    let done = false;
    const waiting = waitForReconnect(1000).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(999);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await waiting;
    expect(done).toBe(true);

    const controller = new AbortController();
    const aborted = waitForReconnect(1000, controller.signal);
    controller.abort();
    await expect(aborted).rejects.toMatchObject({ name: "AbortError" });
    expect(vi.getTimerCount()).toBe(0);
    await expect(waitForReconnect(5, AbortSignal.abort())).rejects.toMatchObject({ name: "AbortError" });
  });
});

describe("the client's event stream", () => {
  let server: TestServer;

  beforeEach(async () => {
    server = await startServer();
  });

  afterEach(async () => {
    await server.close();
  });

  function streamAnswer(response: import("node:http").ServerResponse, text: string) {
    response.writeHead(200, { "Content-Type": "Text/Event-Stream; charset=utf-8" });
    response.end(text);
  }

  it("reconnects with a doubling delay and resets it after a connection", async () => {
    const controller = new AbortController();
    let attempt = 0;
    server.handle((request, response) => {
      attempt += 1;
      if (attempt <= 3) return sendJson(response, 503, { title: "Busy" });
      if (attempt === 4) return streamAnswer(response, `data: ${delta("a")}\n\n`);
      if (attempt === 5) return sendJson(response, 429, {});
      controller.abort();
      response.end();
    });
    const log: string[] = [];
    const client = new PlatformClient({ baseUrl: server.url, tokens: countingTokens() });
    const waits: number[] = [];
    const realSetTimeout = globalThis.setTimeout;
    const spy = vi.spyOn(globalThis, "setTimeout").mockImplementation(((handler: () => void, delay?: number) => {
      if (new Error().stack?.includes("waitForReconnect")) {
        waits.push(delay ?? 0);
        return realSetTimeout(handler, 0);
      }
      return realSetTimeout(handler, delay);
    }) as typeof setTimeout);
    try {
      await client.stream({
        signal: controller.signal,
        retryDelayMs: 100,
        maxRetryDelayMs: 300,
        onConnect: async () => {
          log.push("connect");
        },
        onReconnect: () => {
          log.push("reconnect");
        },
        onDisconnect: (error) => log.push(error ? `disconnect ${(error as PlatformError).status}` : "disconnect"),
        onEvent: (event) => log.push(event.type),
      });
    } finally {
      spy.mockRestore();
    }
    expect(log).toEqual([
      "disconnect 503",
      "disconnect 503",
      "disconnect 503",
      "connect",
      "text_delta",
      "disconnect",
      "disconnect 429",
    ]);
    expect(waits).toEqual([100, 200, 300, 100, 200]);
    expect(server.requests[0]?.headers.accept).toBe("text/event-stream");
    expect(server.requests[0]?.url).toBe("/v1/agents/stream");
  });

  it("calls onReconnect on every connection after the first", async () => {
    const controller = new AbortController();
    let attempt = 0;
    server.handle((_, response) => {
      attempt += 1;
      if (attempt === 3) controller.abort();
      streamAnswer(response, "");
    });
    const log: string[] = [];
    await new PlatformClient({ baseUrl: server.url, tokens: countingTokens() }).stream({
      signal: controller.signal,
      retryDelayMs: 0,
      onConnect: () => {
        log.push("connect");
      },
      onReconnect: () => {
        log.push("reconnect");
      },
    });
    expect(log.slice(0, 3)).toEqual(["connect", "connect", "reconnect"]);
  });

  const fatal: Array<[string, (response: import("node:http").ServerResponse) => void, (error: unknown) => void]> = [
    [
      "a 403 answer",
      (response) => sendJson(response, 403, { title: "Forbidden" }),
      (error) => expect(error).toMatchObject({ status: 403 }),
    ],
    [
      "a JSON content type",
      (response) => sendJson(response, 200, {}),
      (error) =>
        expect(error).toMatchObject({
          path: "headers.content-type",
          message: "Invalid platform payload at headers.content-type: expected text/event-stream",
        }),
    ],
    [
      "an invalid event",
      (response) => streamAnswer(response, "data: 1\n\n"),
      (error) => expect(error).toBeInstanceOf(WireError),
    ],
  ];
  it.each(fatal)("ends on %s", async (_, answer, check) => {
    server.handle((__, response) => answer(response));
    const disconnects: unknown[] = [];
    const error = await new PlatformClient({ baseUrl: server.url, tokens: countingTokens() })
      .stream({ retryDelayMs: 0, onDisconnect: (failure) => disconnects.push(failure) })
      .catch((failure: unknown) => failure);
    check(error);
    expect(disconnects).toEqual([]);
    expect(server.requests).toHaveLength(1);
  });

  it("ends on an authentication failure and retries transport failures", async () => {
    const failing = new PlatformClient({
      baseUrl: server.url,
      tokens: countingTokens(() => new Error("signed out")),
    });
    await expect(failing.stream({ retryDelayMs: 0 })).rejects.toBeInstanceOf(AuthenticationError);

    const controller = new AbortController();
    let calls = 0;
    const flaky = new PlatformClient({
      baseUrl: server.url,
      tokens: countingTokens(),
      fetch: async () => {
        calls += 1;
        if (calls === 2) controller.abort();
        throw new TypeError("network down");
      },
    });
    const disconnects: unknown[] = [];
    await flaky.stream({
      signal: controller.signal,
      retryDelayMs: 0,
      onDisconnect: (error) => disconnects.push(error),
    });
    expect(disconnects[0]).toBeInstanceOf(StreamTransportError);
    expect((disconnects[0] as StreamTransportError).reason).toBeInstanceOf(TypeError);
  });

  it("validates its delays", async () => {
    const client = new PlatformClient({ baseUrl: server.url, tokens: countingTokens() });
    await expect(client.stream({ retryDelayMs: -1 })).rejects.toMatchObject({ path: "retryDelayMs" });
    await expect(client.stream({ retryDelayMs: 10, maxRetryDelayMs: 5 })).rejects.toMatchObject({
      path: "maxRetryDelayMs",
    });
    expect(server.requests).toHaveLength(0);
  });
});
