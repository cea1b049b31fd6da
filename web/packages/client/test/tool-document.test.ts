import { describe, expect, it, vi } from "vitest";
import { toolDocument, toolPreviewDocument, TOOL_POLICY, PREVIEW_POLICY } from "../src/index";

const parse = (html: string) => new DOMParser().parseFromString(html, "text/html");
const policyOf = (document: Document) =>
  document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute("content");

/** The scripts of a built document, as the window would run them. */
function scriptsOf(document: Document): string[] {
  return [...document.querySelectorAll("script")].map((script) => script.textContent ?? "");
}

type Listener = (event: { source: unknown; data: unknown }) => void;

/** Just enough of a window for a built script to run in: a parent, messages and timers. */
function fakeWindow(extra: Record<string, unknown> = {}) {
  const listeners: Listener[] = [];
  const parent = { postMessage: vi.fn() };
  const win: Record<string, unknown> = {
    parent,
    addEventListener: (_type: string, listener: Listener) => listeners.push(listener),
    setTimeout: (run: () => void, ms: number) => setTimeout(run, ms),
    clearTimeout: (timer: number) => clearTimeout(timer),
    ...extra,
  };
  const deliver = (source: unknown, data: unknown) => listeners.forEach((listener) => listener({ source, data }));
  return { win, parent, deliver };
}

/** A tool's window with the built state script run in it. */
function toolWindow() {
  const inner = parse(
    parse(toolDocument("<p>tool</p>", { channel: "c-1", transport: "native" }))
      .querySelector("iframe")!
      .getAttribute("srcdoc")!,
  );
  const tool = fakeWindow();
  // eslint-disable-next-line @typescript-eslint/no-implied-eval -- runs the built script text as a window would
  for (const script of scriptsOf(inner)) new Function("window", script.replace(/;$/, ""))(tool.win);
  const state = (tool.win.orvanel as { state: { get(): Promise<unknown>; set(value: unknown): Promise<void> } }).state;
  const sent = () =>
    tool.parent.postMessage.mock.calls.map(([message]) => (message as { request: Record<string, unknown> }).request);
  const answer = (response: Record<string, unknown>) => tool.deliver(tool.parent, { channel: "c-1", response });
  return { state, sent, answer, ...tool };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("toolDocument", () => {
  it("nests the agent's HTML unchanged in a frame sandboxed to scripts, even with a closing script tag in it", () => {
    const source = '<script>document.title = "</script>";</script><b>"hi" & bye</b>';
    const container = parse(toolDocument(source, { channel: "c-1", transport: "native" }));
    const frame = container.querySelector("iframe")!;
    expect(frame.getAttribute("sandbox")).toBe("allow-scripts");
    expect(frame.getAttribute("referrerpolicy")).toBe("no-referrer");
    const inner = frame.getAttribute("srcdoc")!;
    expect(inner).toContain(`<body>${source}</body>`);
    expect(policyOf(parse(inner))).toBe(TOOL_POLICY);
    expect(policyOf(container)).toContain("connect-src lumaro-tool: http://lumaro-tool.localhost;");
    expect(policyOf(container)).toContain("frame-src about:;");
    expect(scriptsOf(container)).toHaveLength(1);
  });

  it("has no relay and no app data script without a bridge", () => {
    const container = parse(toolDocument("<p>x</p>"));
    expect(scriptsOf(container)).toEqual([]);
    expect(scriptsOf(parse(container.querySelector("iframe")!.getAttribute("srcdoc")!))).toHaveLength(1);
    expect(policyOf(container)).toContain("connect-src 'none'");
  });

  it("builds a preview with no script at all", () => {
    const preview = parse(toolPreviewDocument("<script>alert(1)</script><p>x</p>"));
    expect(policyOf(preview)).toBe(PREVIEW_POLICY);
    expect(PREVIEW_POLICY).toContain("script-src 'none'");
  });
});

describe("the app data interface inside a tool", () => {
  it("loads once before the first saves, which share that load and carry its revision", async () => {
    const tool = toolWindow();
    const first = tool.state.set({ a: 1 });
    const second = tool.state.set({ a: 2 });
    await settle();
    expect(tool.sent()).toEqual([{ id: "1", operation: "get" }]);
    tool.answer({ id: "1", ok: true, result: { data: null, revision: 7 } });
    await settle();
    expect(tool.sent().slice(1)).toEqual([
      { id: "2", operation: "set", data: { a: 1 }, revision: 7 },
      { id: "3", operation: "set", data: { a: 2 }, revision: 7 },
    ]);
    tool.answer({ id: "3", ok: true, result: { data: { a: 2 }, revision: 9 } });
    tool.answer({ id: "2", ok: true, result: { data: { a: 1 }, revision: 8 } });
    await Promise.all([first, second]);
    void tool.state.set({ a: 3 });
    await settle();
    expect(tool.sent().at(-1)).toMatchObject({ revision: 9 });
  });

  it("refuses every save after a conflict until a load succeeds", async () => {
    const tool = toolWindow();
    const load = tool.state.get();
    tool.answer({ id: "1", ok: true, result: { data: 1, revision: 1 } });
    await load;
    const save = tool.state.set(2);
    await settle();
    tool.answer({ id: "2", ok: false, code: "conflict", message: "Reload first." });
    await expect(save).rejects.toMatchObject({ message: "Reload first.", code: "conflict" });
    await expect(tool.state.set(3)).rejects.toMatchObject({
      message: "This app changed elsewhere. Load its data before saving again.",
      code: "conflict",
    });
    expect(tool.sent()).toHaveLength(2);
    const reload = tool.state.get();
    tool.answer({ id: "3", ok: true, result: { data: 5, revision: 4 } });
    await reload;
    void tool.state.set(6);
    await settle();
    expect(tool.sent().at(-1)).toEqual({ id: "4", operation: "set", data: 6, revision: 4 });
  });

  it.each<[string, () => unknown, string]>([
    ["a function", () => ({ run: () => 1 }), "App data must contain acyclic JSON."],
    ["NaN", () => [NaN], "App data must contain acyclic JSON."],
    [
      "a cycle",
      () => {
        const value: Record<string, unknown> = {};
        value.self = value;
        return value;
      },
      "App data must contain acyclic JSON.",
    ],
    ["a date", () => ({ when: new Date(0) }), "App data must contain JSON."],
    ["more than a mebibyte", () => "x".repeat(1_048_577), "App data exceeds the 1 MB limit."],
  ])("refuses to save %s", async (_name, value, message) => {
    const tool = toolWindow();
    await expect(tool.state.set(value())).rejects.toMatchObject({ message, code: "invalid" });
    expect(tool.sent()).toEqual([]);
  });

  it("fails a 65th request at once", async () => {
    const tool = toolWindow();
    const waiting = Array.from({ length: 64 }, () => tool.state.get().catch(() => undefined));
    await expect(tool.state.get()).rejects.toMatchObject({
      message: "Too many app data operations are pending.",
      code: "unavailable",
    });
    expect(waiting).toHaveLength(64);
  });

  it("reads only its parent's answers on its own channel", async () => {
    const tool = toolWindow();
    const load = tool.state.get();
    tool.deliver({}, { channel: "c-1", response: { id: "1", ok: true, result: { data: "forged", revision: 1 } } });
    tool.deliver(tool.parent, {
      channel: "other",
      response: { id: "1", ok: true, result: { data: "x", revision: 1 } },
    });
    tool.answer({ id: "1", ok: true, result: { data: "real", revision: 2 } });
    await expect(load).resolves.toBe("real");
  });

  it("cannot have its interface replaced by the tool", () => {
    const tool = toolWindow();
    expect(() => Object.assign(tool.win, { orvanel: {} })).toThrow();
    expect(Object.isFrozen(tool.state)).toBe(true);
  });
});

describe("the container's relay", () => {
  function relayWindow(fetch: (url: string, init: RequestInit) => Promise<Response>) {
    const frameWindow = { postMessage: vi.fn() };
    const container = parse(toolDocument("<p>x</p>", { channel: "c-1", transport: "native" }));
    const relay = fakeWindow({
      fetch: vi.fn(fetch),
      location: { protocol: "lumaro-tool:", origin: "null", pathname: "/surface-3" },
      document: { querySelector: () => ({ contentWindow: frameWindow }) },
    });
    // eslint-disable-next-line @typescript-eslint/no-implied-eval -- runs the built script text as a window would
    new Function("window", scriptsOf(container)[0]!.replace(/;$/, ""))(relay.win);
    const request = (id: string) => relay.deliver(frameWindow, { channel: "c-1", request: { id, operation: "get" } });
    return { relay, frameWindow, request };
  }

  it("posts a request to the surface's state address and hands the answer to the frame", async () => {
    const answer = { id: "1", ok: true, result: { data: null, revision: 0 } };
    const { relay, frameWindow, request } = relayWindow(async () => new Response(JSON.stringify(answer)));
    request("1");
    request("1");
    await settle();
    await settle();
    expect(relay.win.fetch).toHaveBeenCalledTimes(1);
    expect((relay.win.fetch as ReturnType<typeof vi.fn>).mock.calls[0]![0]).toBe(
      "lumaro-tool://localhost/surface-3/state",
    );
    expect(frameWindow.postMessage).toHaveBeenCalledWith({ channel: "c-1", response: answer }, "*");
  });

  it("answers unavailable when the shell refuses the request", async () => {
    const { frameWindow, request } = relayWindow(async () => new Response("", { status: 404 }));
    request("1");
    await settle();
    await settle();
    expect(frameWindow.postMessage).toHaveBeenCalledWith(
      {
        channel: "c-1",
        response: { id: "1", ok: false, code: "unavailable", message: "App data is unavailable. Try again." },
      },
      "*",
    );
  });
});
