/**
 * The page side of the shell's command bridge. Calls leave as "lumaro-ipc-call"
 * events on the document; the shell's bridge world answers with
 * "lumaro-ipc-reply" and hands over events and channel messages as
 * "lumaro-ipc-deliver". Only JSON strings travel in either direction.
 */

type Reply = { id: number; ok: true; value: unknown } | { id: number; ok: false; error: string };

export type Delivery =
  | { kind: "event"; event: string; payload: unknown }
  | { kind: "channel"; id: number; message?: unknown; bytes?: string; binary?: Record<string, string> };

export const NATIVE_UNAVAILABLE = "The desktop shell is not available";

type Pending = { resolve: (value: unknown) => void; reject: (reason: string) => void };

const pending = new Map<number, Pending>();
const deliveryHandlers = new Set<(delivery: Delivery) => void>();
let nextCallId = 1;
let installed = false;

function install(): void {
  if (installed) return;
  installed = true;
  document.addEventListener("lumaro-ipc-reply", (event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail !== "string") return;
    const reply = JSON.parse(detail) as Reply;
    const call = pending.get(reply.id);
    if (!call) return;
    pending.delete(reply.id);
    if (reply.ok) call.resolve(reply.value);
    else call.reject(reply.error);
  });
  document.addEventListener("lumaro-ipc-deliver", (event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (typeof detail !== "string") return;
    for (const delivery of JSON.parse(detail) as Delivery[]) {
      for (const handler of deliveryHandlers) handler(delivery);
    }
  });
}

export interface RawBody {
  body: Uint8Array;
  headers: Record<string, string>;
}

type WithBase64 = Uint8Array & { toBase64?: () => string };

/** WebKit's own encoder where the engine has one: an upload of 10 MiB is encoded in one native call. */
function encodeBase64(bytes: Uint8Array): string {
  const native = (bytes as WithBase64).toBase64;
  if (typeof native === "function") return native.call(bytes);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

/** Sends one call to the shell. Rejects with the shell's text, a plain string. */
export function call<T>(command: string, args?: Record<string, unknown>, raw?: RawBody): Promise<T> {
  install();
  const id = nextCallId++;
  return new Promise<T>((resolve, reject) => {
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
    const request = new CustomEvent("lumaro-ipc-call", {
      detail: JSON.stringify({
        id,
        cmd: command,
        args: args ?? {},
        ...(raw ? { raw: { body: encodeBase64(raw.body), headers: raw.headers } } : {}),
      }),
      cancelable: true,
    });
    // The bridge takes the call synchronously and marks it as taken.
    if (document.dispatchEvent(request)) {
      pending.delete(id);
      reject(NATIVE_UNAVAILABLE);
    }
  });
}

export function onDelivery(handler: (delivery: Delivery) => void): () => void {
  install();
  deliveryHandlers.add(handler);
  return () => deliveryHandlers.delete(handler);
}
