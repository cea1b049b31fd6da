import { describe, expect, it, vi } from "vitest";
import { appValue, toolStateRequest, toolStateResponse } from "@lumaro/client";
import { InteractiveTools, type ToolStateHandler } from "./interactive-tools";

const BOUNDS = { x: 0, y: 10, width: 300, height: 200 };

/** A shell that records commands and lets the test deliver tool state events. */
function fakeShell(mount: () => Promise<unknown> = async () => "interactive-tool-1") {
  const log: string[] = [];
  const resolved: unknown[] = [];
  const listeners = new Map<string, (event: { payload: unknown }) => void>();
  const invoke = vi.fn(async (command: string, args: Record<string, unknown>) => {
    log.push(command);
    if (command === "mount_interactive_tool") return mount();
    if (command === "resolve_interactive_tool_state") resolved.push(args);
    return null;
  });
  const listen = vi.fn(async (name: string, handler: (event: { payload: unknown }) => void) => {
    log.push("listen");
    listeners.set(name, handler);
    return () => {
      log.push("unlisten");
      listeners.delete(name);
    };
  });
  return {
    tools: new InteractiveTools(invoke, listen),
    log,
    resolved,
    async send(payload: unknown, name = "lumaro-tool-state-request") {
      listeners.get(name)?.({ payload });
      await new Promise((done) => setTimeout(done, 0));
    },
  };
}

const request = { id: "1", operation: "get" };
const event = (overrides: Record<string, unknown> = {}) => ({
  surface: "interactive-tool-1",
  token: "t-1",
  channel: "ch-1",
  request,
  ...overrides,
});

describe("interactive tool surfaces", () => {
  it("listens for app data requests before mounting, and stops listening before unmounting", async () => {
    const shell = fakeShell();
    const handler: ToolStateHandler = async (r) => ({ id: r.id, ok: true, result: { data: { n: 1 }, revision: 3 } });
    expect(await shell.tools.mount("<p>hi</p>", BOUNDS, handler, "ch-1")).toBe("interactive-tool-1");
    await shell.tools.update("interactive-tool-1", BOUNDS);
    await shell.tools.unmount("interactive-tool-1");
    expect(shell.log).toEqual([
      "listen",
      "mount_interactive_tool",
      "update_interactive_tool",
      "unlisten",
      "unmount_interactive_tool",
    ]);
  });

  it("mounts without listening when no handler and channel are given", async () => {
    const shell = fakeShell();
    await shell.tools.mount("<p>hi</p>", BOUNDS);
    expect(shell.log).toEqual(["mount_interactive_tool"]);
  });

  it("stops listening when the mount fails, and passes the shell's text on", async () => {
    const shell = fakeShell(() => Promise.reject("The tool surface could not be created."));
    await expect(
      shell.tools.mount(
        "<p>hi</p>",
        BOUNDS,
        async () => ({ id: "1", ok: false, code: "invalid", message: "" }),
        "ch-1",
      ),
    ).rejects.toBe("The tool surface could not be created.");
    expect(shell.log).toEqual(["listen", "mount_interactive_tool", "unlisten"]);
  });

  it("answers valid requests of its own channel and drops everything else", async () => {
    const shell = fakeShell();
    const handler = vi.fn<ToolStateHandler>(async (r) => ({ id: r.id, ok: true, result: { data: [1], revision: 2 } }));
    await shell.tools.mount("<p>hi</p>", BOUNDS, handler, "ch-1");
    await shell.send(event({ token: "" }));
    await shell.send(event({ channel: "other" }));
    await shell.send(event({ request: { id: "1", operation: "get", data: 1 } }));
    await shell.send("not an event");
    expect(handler).not.toHaveBeenCalled();
    await shell.send(event());
    expect(shell.resolved).toEqual([
      { id: "interactive-tool-1", token: "t-1", response: { id: "1", ok: true, result: { data: [1], revision: 2 } } },
    ]);
  });

  it("answers a failing handler with unavailable, and sends nothing for an answer to another request", async () => {
    const shell = fakeShell();
    let answer: ToolStateHandler = () => Promise.reject(new Error("offline"));
    await shell.tools.mount("<p>hi</p>", BOUNDS, (r) => answer(r), "ch-1");
    await shell.send(event());
    expect(shell.resolved).toEqual([
      {
        id: "interactive-tool-1",
        token: "t-1",
        response: { id: "1", ok: false, code: "unavailable", message: "App data is unavailable. Try again." },
      },
    ]);
    answer = async () => ({ id: "2", ok: true, result: { data: null, revision: 0 } });
    await shell.send(event());
    expect(shell.resolved).toHaveLength(1);
  });

  it("tells a surface of an Escape its page left unhandled, only its own and only while mounted", async () => {
    const shell = fakeShell();
    const onEscape = vi.fn();
    await shell.tools.mount("<p>hi</p>", BOUNDS, undefined, undefined, onEscape);
    for (const payload of [{ id: "interactive-tool-2" }, null, "interactive-tool-1"]) {
      await shell.send(payload, "lumaro-tool-escape");
    }
    expect(onEscape).not.toHaveBeenCalled();
    await shell.send({ id: "interactive-tool-1" }, "lumaro-tool-escape");
    expect(onEscape).toHaveBeenCalledTimes(1);
    await shell.tools.unmount("interactive-tool-1");
    await shell.send({ id: "interactive-tool-1" }, "lumaro-tool-escape");
    expect(onEscape).toHaveBeenCalledTimes(1);
    expect(shell.log).toEqual(["listen", "mount_interactive_tool", "unlisten", "unmount_interactive_tool"]);
  });
});

describe("app data checks", () => {
  const cycle: Record<string, unknown> = {};
  cycle.self = cycle;
  let deep: unknown = 1;
  for (let level = 0; level < 33; level += 1) deep = [deep];

  it.each([
    ["a cycle", cycle, "App data must contain acyclic JSON."],
    ["NaN", { n: Number.NaN }, "App data must contain acyclic JSON."],
    ["a function", { f: () => 1 }, "App data must contain acyclic JSON."],
    ["a date", { at: new Date(0) }, "App data must contain JSON."],
    ["33 levels", deep, "App data exceeds the nesting or size limit."],
    ["more than 1 MiB", "x".repeat(1_048_577), "App data exceeds the 1 MB limit."],
  ])("refuses %s", (_name, value, message) => {
    expect(() => appValue(value)).toThrow(message);
  });

  it("copies plain JSON, a shared object twice included", () => {
    const shared = { a: 1 };
    expect(appValue({ x: shared, y: shared, z: [null, "s", true] })).toEqual({
      x: { a: 1 },
      y: { a: 1 },
      z: [null, "s", true],
    });
  });

  it.each([
    [{ id: "1", operation: "get" }, null],
    [{ id: "1", operation: "set", data: { a: 1 }, revision: 0, extra: true }, null],
    [{ id: "x".repeat(129), operation: "get" }, "App request identity exceeds the limit."],
    [{ id: "1", operation: "get", revision: 1 }, "Reading app data does not accept a value or revision."],
    [{ id: "1", operation: "set", data: 1 }, "Saving app data requires its value and revision."],
    [{ id: "1", operation: "delete" }, "The app data request is invalid."],
  ])("request %j", (value, failure) => {
    if (failure === null) expect(toolStateRequest(value)).not.toHaveProperty("extra");
    else expect(() => toolStateRequest(value)).toThrow(failure);
  });

  it.each([
    [{ id: "1", ok: true, result: { data: 1, revision: 4 } }, true],
    [{ id: "1", ok: false, code: "conflict", message: "Changed." }, true],
    [{ id: "1", ok: true, result: { data: 1, revision: -1 } }, false],
    [{ id: "1", ok: false, code: "gone", message: "" }, false],
    [{ id: "", ok: true, result: { data: 1, revision: 0 } }, false],
  ])("response %j is valid: %s", (value, valid) => {
    if (valid) expect(toolStateResponse(value)).toEqual(value);
    else expect(() => toolStateResponse(value)).toThrow("The app data response is invalid.");
  });
});
