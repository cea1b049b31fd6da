/**
 * fetch over the shell's request broker: the request leaves from the native
 * process, and its answer streams back on a command channel as "headers",
 * "chunk" and "end" messages. Nothing is buffered beyond the body stream's
 * queue, which is capped. A request body travels as the call's raw body, so
 * uploads of several mebibytes cross as bytes rather than as JSON numbers.
 */
import type { RawBody } from "../native";
import { withEncodedForm } from "./multipart";

export const STREAM_HIGH_WATER_MARK = 256 * 1024;
export const MAX_QUEUED_BYTES = 16 * 1024 * 1024;

export interface FetchChannel {
  onmessage: ((message: unknown) => void) | undefined;
  /** Stops delivery; called once the native request has settled. */
  close?(): void;
}

export interface NativeFetchPorts {
  invoke(command: string, args: Record<string, unknown>, raw?: RawBody): Promise<unknown>;
  createChannel(): FetchChannel;
}

type NativeMessage =
  { kind: "headers"; status: unknown; headers: unknown } | { kind: "chunk"; bytes: unknown } | { kind: "end" };

const TOKEN = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/;
const BAD_VALUE = /[\r\n\0]/;
const NULL_BODY_STATUS = new Set([204, 205, 304]);

function cancelled(): DOMException {
  return new DOMException("Request cancelled", "AbortError");
}

function asError(value: unknown): Error {
  return value instanceof Error ? value : new Error(String(value));
}

function chunkBytes(bytes: unknown): Uint8Array {
  if (bytes instanceof Uint8Array) return bytes;
  if (Array.isArray(bytes)) return Uint8Array.from(bytes as number[]);
  throw new Error("Network response chunk is invalid.");
}

function responseHeaders(status: unknown, headers: unknown): Headers {
  if (typeof status !== "number" || !Number.isInteger(status) || status < 200 || status > 599) {
    throw new Error("Network response status is invalid.");
  }
  if (typeof headers !== "object" || headers === null) throw new Error("Network response headers are invalid.");
  const list = new Headers();
  for (const [name, value] of Object.entries(headers)) {
    if (!TOKEN.test(name) || typeof value !== "string" || BAD_VALUE.test(value)) {
      throw new Error("Network response headers are invalid.");
    }
    list.append(name, value);
  }
  return list;
}

function requestRecord(request: Request, id: string) {
  const headers: Record<string, string> = {};
  request.headers.forEach((value, name) => (headers[name] = value));
  return { id, url: request.url, method: request.method, headers };
}

/**
 * The request's bytes as the call's raw body; nothing for GET and HEAD, which
 * cannot carry one. Read through arrayBuffer() rather than by looking at
 * request.body, which in WebKit turns a form or blob body into a stream.
 */
async function rawBody(request: Request): Promise<RawBody | undefined> {
  if (request.method === "GET" || request.method === "HEAD") return undefined;
  return { body: new Uint8Array(await request.arrayBuffer()), headers: {} };
}

export function createNativeFetch(ports: NativeFetchPorts): typeof fetch {
  return async function nativeFetch(input: RequestInfo | URL, init?: RequestInit): Promise<Response> {
    const request = new Request(input, await withEncodedForm(init));
    const id = crypto.randomUUID();
    const record = requestRecord(request, id);
    const body = await rawBody(request);
    const signal = request.signal;
    if (signal.aborted) throw cancelled();

    return new Promise<Response>((resolve, reject) => {
      let controller: ReadableStreamDefaultController<Uint8Array> | null = null;
      let settled = false;
      let ended = false;

      const cancel = () => {
        try {
          ports.invoke("cancel_platform_request", { id }).catch(() => undefined);
        } catch {
          // a cancellation that cannot be sent has nothing left to stop
        }
      };
      const fail = (error: unknown) => {
        if (ended) return;
        ended = true;
        signal.removeEventListener("abort", abort);
        const failure = asError(error);
        controller?.error(failure);
        if (!settled) reject(failure);
      };
      function abort() {
        cancel();
        fail(cancelled());
      }

      const onHeaders = (message: Extract<NativeMessage, { kind: "headers" }>) => {
        if (settled) {
          fail(new Error("Network response headers arrived more than once."));
          cancel();
          return;
        }
        const headers = responseHeaders(message.status, message.headers);
        const status = message.status as number;
        const nullBody = request.method === "HEAD" || NULL_BODY_STATUS.has(status);
        const body = nullBody
          ? null
          : new ReadableStream<Uint8Array>(
              {
                start: (c) => void (controller = c),
                cancel: () => {
                  ended = true;
                  signal.removeEventListener("abort", abort);
                  cancel();
                },
              },
              { highWaterMark: STREAM_HIGH_WATER_MARK, size: (chunk) => chunk.byteLength },
            );
        settled = true;
        resolve(new Response(body, { status, headers }));
      };

      const onChunk = (message: Extract<NativeMessage, { kind: "chunk" }>) => {
        if (!settled) {
          fail(new Error("Network response arrived before its headers."));
          cancel();
          return;
        }
        const bytes = chunkBytes(message.bytes);
        if (controller === null) return;
        const queued = STREAM_HIGH_WATER_MARK - (controller.desiredSize ?? 0);
        if (queued + bytes.byteLength > MAX_QUEUED_BYTES) {
          fail(new Error("Network reader could not keep up with the response."));
          cancel();
          return;
        }
        controller.enqueue(bytes);
      };

      const onEnd = () => {
        if (!settled) {
          fail(new Error("Network response ended before its headers."));
          return;
        }
        ended = true;
        signal.removeEventListener("abort", abort);
        controller?.close();
      };

      const onMessage = (message: unknown) => {
        if (ended) {
          cancel();
          return;
        }
        try {
          const kind = (message as { kind?: unknown } | null)?.kind;
          if (kind === "headers") onHeaders(message as Extract<NativeMessage, { kind: "headers" }>);
          else if (kind === "chunk") onChunk(message as Extract<NativeMessage, { kind: "chunk" }>);
          else onEnd();
        } catch (error) {
          fail(error);
          cancel();
        }
      };

      signal.addEventListener("abort", abort, { once: true });
      let channel: FetchChannel;
      try {
        channel = ports.createChannel();
      } catch (error) {
        fail(error);
        return;
      }
      channel.onmessage = onMessage;
      if (signal.aborted) {
        abort();
        return;
      }
      try {
        ports
          .invoke("platform_request", { request: record, channel }, body)
          .catch((error: unknown) => fail(error))
          .finally(() => channel.close?.());
      } catch (error) {
        fail(error);
        cancel();
      }
    });
  };
}
