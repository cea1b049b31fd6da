// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { RawBody } from "../native";
import { createNativeFetch, MAX_QUEUED_BYTES, type FetchChannel } from "./native-fetch";

type Message = Record<string, unknown>;

/** Plays the broker: records calls and lets the test send channel messages. */
function fakeBroker() {
  const calls: { command: string; args: Record<string, unknown>; raw?: RawBody }[] = [];
  let channel: FetchChannel | null = null;
  let settle: (error?: string) => void = () => undefined;
  const ports = {
    invoke(command: string, args: Record<string, unknown>, raw?: RawBody) {
      calls.push({ command, args, raw });
      if (command !== "platform_request") return Promise.resolve(null);
      return new Promise<unknown>((resolve, reject) => {
        settle = (error) => (error === undefined ? resolve(null) : reject(error));
      });
    },
    createChannel(): FetchChannel {
      channel = { onmessage: undefined, close: () => (channel = null) };
      return channel;
    },
  };
  const nativeFetch = createNativeFetch(ports);
  return {
    calls,
    nativeFetch,
    send: (...messages: Message[]) => messages.forEach((m) => channel?.onmessage?.(m)),
    settle: (error?: string) => settle(error),
    cancellations: () => calls.filter((c) => c.command === "cancel_platform_request").length,
    /** The request record and raw body of the first "platform_request". */
    sent: () => {
      const call = calls.find((c) => c.command === "platform_request")!;
      return { request: call.args.request as Record<string, unknown>, raw: call.raw };
    },
    started: async () => {
      // Reading a Blob or form body takes a few turns of the event loop.
      for (let i = 0; i < 100 && !calls.some((c) => c.command === "platform_request"); i += 1) {
        await new Promise((turn) => setTimeout(turn, 0));
      }
    },
  };
}

const headers = (status = 200, h: Record<string, string> = { "content-type": "text/plain" }) => ({
  kind: "headers",
  status,
  headers: h,
});
const chunk = (text: string) => ({ kind: "chunk", bytes: new TextEncoder().encode(text) });
const end = { kind: "end" };

describe("native fetch", () => {
  it("sends the request record and streams the body in channel order", async () => {
    const broker = fakeBroker();
    const pending = broker.nativeFetch("http://127.0.0.1:47821/v1/me", {
      method: "POST",
      headers: { Authorization: "Bearer x", "Content-Type": "application/json" },
      body: "{}",
    });
    await broker.started();
    const { request, raw } = broker.sent();
    expect(request).toEqual({
      id: expect.any(String),
      url: "http://127.0.0.1:47821/v1/me",
      method: "POST",
      headers: { authorization: "Bearer x", "content-type": "application/json" },
    });
    expect(raw).toEqual({ body: new Uint8Array([123, 125]), headers: {} });
    broker.send(headers(201), chunk("a"), { kind: "chunk", bytes: [98] }, chunk("c"), end);
    const response = await pending;
    expect(response.status).toBe(201);
    expect(await response.text()).toBe("abc");
  });

  it("sends no body for GET and rejects at once when already aborted", async () => {
    const broker = fakeBroker();
    const pending = broker.nativeFetch("http://h/v1/x");
    await broker.started();
    expect(broker.sent().raw).toBeUndefined();
    expect(broker.sent().request).not.toHaveProperty("body");
    const aborted = new AbortController();
    aborted.abort();
    const second = fakeBroker();
    await expect(second.nativeFetch("http://h/v1/x", { signal: aborted.signal })).rejects.toMatchObject({
      name: "AbortError",
      message: "Request cancelled",
    });
    expect(second.calls).toHaveLength(0);
    broker.send(headers(), end);
    await pending;
  });

  describe("request bodies travel as the call's raw body, bytes intact", () => {
    const everyByte = Uint8Array.from({ length: 512 }, (_, i) => (i * 7) % 256);
    const upload = new Blob([everyByte], { type: "image/png" });
    const form = new FormData();
    form.append("file", upload, "photo.png");
    const bytesOf = (raw: RawBody | undefined) => Buffer.from(raw!.body);

    it.each([
      ["bytes", everyByte, (raw: Buffer) => expect(raw.equals(Buffer.from(everyByte))).toBe(true)],
      ["a Blob", upload, (raw: Buffer) => expect(raw.equals(Buffer.from(everyByte))).toBe(true)],
      ["a string", "héllo", (raw: Buffer) => expect(raw.toString("utf8")).toBe("héllo")],
      [
        "a FormData",
        form,
        (raw: Buffer) => {
          expect(raw.includes(Buffer.from(everyByte))).toBe(true);
          expect(raw.toString("latin1")).toMatch(/name="file"; filename="photo.png"\r\nContent-Type: image\/png/);
        },
      ],
      ["nothing", null, (raw: Buffer) => expect(raw.length).toBe(0)],
    ] as const)("%s", async (_name, body, check) => {
      const broker = fakeBroker();
      void broker.nativeFetch("http://h/v1/upload", { method: "POST", body }).catch(() => undefined);
      await broker.started();
      const { request, raw } = broker.sent();
      expect(request).not.toHaveProperty("body");
      expect(raw!.body).toBeInstanceOf(Uint8Array);
      check(bytesOf(raw));
      broker.settle("stop");
    });

    it("a multipart body keeps the boundary its content type names", async () => {
      const broker = fakeBroker();
      void broker.nativeFetch("http://h/v1/upload", { method: "POST", body: form }).catch(() => undefined);
      await broker.started();
      const { request, raw } = broker.sent();
      const type = (request.headers as Record<string, string>)["content-type"]!;
      const boundary = /boundary=(.+)$/.exec(type)![1]!;
      expect(bytesOf(raw).toString("latin1").endsWith(`--${boundary}--\r\n`)).toBe(true);
      broker.settle("stop");
    });
  });

  it.each([
    ["headers twice", [headers(), headers()], "Network response headers arrived more than once.", true, true],
    ["chunk before headers", [chunk("x")], "Network response arrived before its headers.", false, true],
    ["end before headers", [end], "Network response ended before its headers.", false, false],
    ["status out of range", [headers(199)], "Network response status is invalid.", false, true],
    ["fractional status", [headers(200.5)], "Network response status is invalid.", false, true],
    ["bad header name", [headers(200, { "bad name": "x" })], "Network response headers are invalid.", false, true],
    ["newline in a value", [headers(200, { a: "x\ny" })], "Network response headers are invalid.", false, true],
  ])("%s fails with its text", async (_name, messages, text, afterHeaders, cancels) => {
    const broker = fakeBroker();
    const pending = broker.nativeFetch("http://h/v1/x");
    await broker.started();
    broker.send(...(messages as Message[]));
    if (afterHeaders) {
      const response = await pending;
      await expect(response.text()).rejects.toThrow(text);
    } else {
      await expect(pending).rejects.toThrow(text);
    }
    expect(broker.cancellations()).toBe(cancels ? 1 : 0);
  });

  it("gives a 204 a null body, drops its chunk and accepts the end", async () => {
    const broker = fakeBroker();
    const pending = broker.nativeFetch("http://h/v1/x");
    await broker.started();
    broker.send(headers(204), chunk("ignored"), end);
    const response = await pending;
    expect(response.body).toBeNull();
    expect(broker.cancellations()).toBe(0);
  });

  it("aborting after the headers errors the body and cancels exactly once", async () => {
    const broker = fakeBroker();
    const controller = new AbortController();
    const pending = broker.nativeFetch("http://h/v1/x", { signal: controller.signal });
    await broker.started();
    broker.send(headers(), chunk("a"));
    const response = await pending;
    controller.abort();
    await expect(response.text()).rejects.toMatchObject({ name: "AbortError" });
    expect(broker.cancellations()).toBe(1);
  });

  it("a reader cancel sends a cancellation and a late chunk sends another and is dropped", async () => {
    const broker = fakeBroker();
    const pending = broker.nativeFetch("http://h/v1/x");
    await broker.started();
    broker.send(headers());
    const response = await pending;
    await response.body!.cancel();
    expect(broker.cancellations()).toBe(1);
    broker.send(chunk("late"));
    expect(broker.cancellations()).toBe(2);
  });

  it("rejects with the broker's own text", async () => {
    const broker = fakeBroker();
    const pending = broker.nativeFetch("http://h/v1/x", { method: "POST", body: "x" });
    await broker.started();
    broker.settle("Request is too large");
    await expect(pending).rejects.toThrow("Request is too large");
  });

  it("ends a response whose reader falls more than 16 MiB behind, but not a reader that keeps up", async () => {
    const piece = new Uint8Array(1024 * 1024);
    const slow = fakeBroker();
    const pending = slow.nativeFetch("http://h/v1/stream");
    await slow.started();
    slow.send(headers());
    const response = await pending;
    for (let i = 0; i <= MAX_QUEUED_BYTES / piece.byteLength; i += 1) slow.send({ kind: "chunk", bytes: piece });
    await expect(response.arrayBuffer()).rejects.toThrow("Network reader could not keep up with the response.");
    expect(slow.cancellations()).toBe(1);

    const steady = fakeBroker();
    const next = steady.nativeFetch("http://h/v1/stream");
    await steady.started();
    steady.send(headers());
    const reader = (await next).body!.getReader();
    let received = 0;
    for (let i = 0; i < 32; i += 1) {
      steady.send({ kind: "chunk", bytes: piece });
      received += (await reader.read()).value!.byteLength;
    }
    steady.send(end);
    expect((await reader.read()).done).toBe(true);
    expect(received).toBe(32 * piece.byteLength);
    expect(steady.cancellations()).toBe(0);
  });
});
