import { afterEach, expect, it } from "vitest";
import { nativeFetch } from "./native-fetch-instance";

type Call = { id: number; cmd: string; args: Record<string, unknown>; raw?: { body: string; headers: object } };

const calls: Call[] = [];
// Plays the shell's bridge world: records each call and refuses it.
const onCall = (event: Event) => {
  event.preventDefault();
  const call = JSON.parse((event as CustomEvent<string>).detail) as Call;
  calls.push(call);
  const detail = JSON.stringify({ id: call.id, ok: false, error: "Request cancelled" });
  queueMicrotask(() => document.dispatchEvent(new CustomEvent("lumaro-ipc-reply", { detail })));
};
document.addEventListener("lumaro-ipc-call", onCall);
afterEach(() => (calls.length = 0));

it("the app's fetch hands its body to the shell base64-encoded as the call's raw body", async () => {
  const body = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 13) % 256);
  await expect(nativeFetch("http://h/v1/upload", { method: "POST", body })).rejects.toThrow("Request cancelled");
  const call = calls.find((c) => c.cmd === "platform_request")!;
  expect(call.args.request).not.toHaveProperty("body");
  expect(call.raw!.headers).toEqual({});
  expect(Buffer.from(call.raw!.body, "base64").equals(Buffer.from(body))).toBe(true);
});

it("a GET carries no raw body", async () => {
  await expect(nativeFetch("http://h/v1/me")).rejects.toThrow("Request cancelled");
  expect(calls.find((c) => c.cmd === "platform_request")).not.toHaveProperty("raw");
});
