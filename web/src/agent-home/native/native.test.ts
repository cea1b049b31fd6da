import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Channel, invoke, listen, NATIVE_UNAVAILABLE } from "./index";

type Call = { id: number; cmd: string; args: Record<string, unknown> };

/** Plays the shell's bridge world: takes calls and answers or delivers. */
function fakeBridge(answer: (call: Call) => { ok: true; value: unknown } | { ok: false; error: string }) {
  const calls: Call[] = [];
  const onCall = (event: Event) => {
    event.preventDefault();
    const call = JSON.parse((event as CustomEvent<string>).detail) as Call;
    calls.push(call);
    const detail = JSON.stringify({ id: call.id, ...answer(call) });
    queueMicrotask(() => document.dispatchEvent(new CustomEvent("lumaro-ipc-reply", { detail })));
  };
  document.addEventListener("lumaro-ipc-call", onCall);
  return {
    calls,
    deliver: (batch: unknown[]) =>
      document.dispatchEvent(new CustomEvent("lumaro-ipc-deliver", { detail: JSON.stringify(batch) })),
    remove: () => document.removeEventListener("lumaro-ipc-call", onCall),
  };
}

describe("native primitives", () => {
  let bridge: ReturnType<typeof fakeBridge>;

  beforeEach(() => {
    bridge = fakeBridge((call) =>
      call.cmd === "app|version" || call.cmd.startsWith("event|")
        ? { ok: true, value: call.cmd === "app|version" ? "1.16.34" : null }
        : { ok: false, error: `Command ${call.cmd} not allowed by ACL` },
    );
  });
  afterEach(() => bridge.remove());

  it("settles with the value or rejects with the shell's plain string", async () => {
    await expect(invoke("app|version")).resolves.toBe("1.16.34");
    const failure = await invoke("nope", { a: 1 }).catch((reason: unknown) => reason);
    expect(failure).toBe("Command nope not allowed by ACL");
    expect(bridge.calls.at(-1)).toMatchObject({ cmd: "nope", args: { a: 1 } });
  });

  it("rejects at once when no shell takes the call", async () => {
    bridge.remove();
    await expect(invoke("app|version")).rejects.toBe(NATIVE_UNAVAILABLE);
  });

  it("delivers channel messages in order, bytes as Uint8Array, and nothing after close", () => {
    const received: unknown[] = [];
    const channel = new Channel<unknown>((message) => received.push(message));
    const other = new Channel<unknown>(() => received.push("wrong channel"));
    expect(JSON.parse(JSON.stringify({ channel }))).toEqual({ channel: { __channel: channel.id } });
    bridge.deliver([
      { kind: "channel", id: channel.id, message: { type: "headers" } },
      { kind: "channel", id: channel.id, bytes: "AAH+/w==" },
      { kind: "channel", id: channel.id, message: { kind: "chunk" }, binary: { bytes: "AAH+/w==" } },
      { kind: "channel", id: channel.id, message: { type: "end" } },
    ]);
    expect(received).toEqual([
      { type: "headers" },
      new Uint8Array([0, 1, 254, 255]),
      { kind: "chunk", bytes: new Uint8Array([0, 1, 254, 255]) },
      { type: "end" },
    ]);
    expect(received[1]).toBeInstanceOf(Uint8Array);
    channel.close();
    bridge.deliver([{ kind: "channel", id: channel.id, message: "late" }]);
    expect(received).toHaveLength(4);
    other.close();
  });

  it("listens to one event until unlistened", async () => {
    const payloads: unknown[] = [];
    const unlisten = await listen<{ applicationDark: boolean }>("lumaro-appearance-changed", (e) =>
      payloads.push(e.payload),
    );
    const listenCall = bridge.calls.at(-1)!;
    expect(listenCall).toMatchObject({ cmd: "event|listen", args: { event: "lumaro-appearance-changed" } });
    bridge.deliver([
      { kind: "event", event: "lumaro-menu-action", payload: { action: "about" } },
      { kind: "event", event: "lumaro-appearance-changed", payload: { applicationDark: true } },
    ]);
    expect(payloads).toEqual([{ applicationDark: true }]);
    unlisten();
    expect(bridge.calls.at(-1)).toMatchObject({ cmd: "event|unlisten", args: listenCall.args });
    bridge.deliver([{ kind: "event", event: "lumaro-appearance-changed", payload: { applicationDark: false } }]);
    expect(payloads).toHaveLength(1);
  });
});
