import { afterEach, describe, expect, it, vi } from "vitest";
import { APPEARANCE_STORAGE_KEY, nativePorts } from "./ports";
import { AppearanceError, DesktopAppearance, type AppearancePorts, type AppearanceSnapshot } from "./store";

type Deferred = { preference: string; resolve: (value: unknown) => void; reject: (reason: unknown) => void };

/** Ports whose native calls stay pending until the test settles them. */
function fakePorts(saved: string | null = null) {
  const state = {
    saved,
    writes: [] as string[],
    calls: [] as Deferred[],
    listeners: [] as ((payload: unknown) => void)[],
    unsubscribed: 0,
    failWrite: false,
  };
  const call = (preference: string) =>
    new Promise<unknown>((resolve, reject) => state.calls.push({ preference, resolve, reject }));
  const ports: AppearancePorts = {
    read: () => state.saved,
    write: (value) => {
      if (state.failWrite) throw new Error("storage full");
      state.writes.push(value);
      state.saved = value;
    },
    initialize: call,
    set: call,
    subscribe: async (listener) => {
      state.listeners.push(listener);
      return () => {
        state.unsubscribed += 1;
      };
    },
  };
  /** Sends a change event to the newest subscription (and, when asked, to all). */
  const emit = (applicationDark: boolean, all = false) =>
    (all ? state.listeners : state.listeners.slice(-1)).forEach((listener) => listener({ applicationDark }));
  return { ports, state, emit, preferences: () => state.calls.map((c) => c.preference) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const dark = { applicationDark: true };
const light = { applicationDark: false };

function record(store: DesktopAppearance) {
  const seen: AppearanceSnapshot[] = [];
  store.subscribe(() => seen.push(store.getSnapshot()));
  return seen;
}

const pick = ({ phase, preference, appearance, error }: AppearanceSnapshot) =>
  error === undefined ? { phase, preference, appearance } : { phase, preference, appearance, error };

async function readyStore(saved: string | null, native: typeof dark) {
  const fake = fakePorts(saved);
  const store = new DesktopAppearance(fake.ports);
  const started = store.initialize();
  await settle();
  fake.state.calls.at(-1)!.resolve(native);
  await started;
  return { ...fake, store };
}

describe("appearance start-up", () => {
  it.each([
    ["no saved preference and a dark system opens dark", null, [], dark, "system", "dark"],
    ["a saved explicit preference wins over the system", "light", [], dark, "light", "light"],
    ["an event during the command wins over its result", null, [false], dark, "system", "light"],
    ["the latest of several events wins", null, [true, false, true], light, "system", "dark"],
  ] as const)("%s", async (_, saved, events, result, preference, appearance) => {
    const { ports, state, emit } = fakePorts(saved);
    const store = new DesktopAppearance(ports);
    const started = store.initialize();
    await settle();
    expect(store.getSnapshot().phase).toBe("loading");
    expect(state.calls.map((c) => c.preference)).toEqual([preference]);
    for (const event of events) emit(event);
    state.calls[0]!.resolve(result);
    await started;
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference, appearance });
  });

  it("follows system changes after start without any command", async () => {
    const { store, emit, state } = await readyStore(null, dark);
    const seen = record(store);
    emit(false);
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference: "system", appearance: "light" });
    emit(false);
    expect(seen).toHaveLength(1);
    expect(state.calls).toHaveLength(1);
    emit(true);
    expect(store.getSnapshot().appearance).toBe("dark");
  });

  it("ignores a change event without a boolean", async () => {
    const { store, state } = await readyStore(null, dark);
    state.listeners[0]!({ applicationDark: "no" });
    state.listeners[0]!(null);
    expect(store.getSnapshot().appearance).toBe("dark");
  });

  it.each([
    ["a shell rejection keeps its text", "Unsupported appearance: system", "Unsupported appearance: system"],
    ["an error keeps its message", new Error("window gone"), "window gone"],
    ["anything else gives the generic text", undefined, "Appearance could not be loaded."],
  ])("%s", async (_, failure, text) => {
    const { ports, state } = fakePorts();
    const store = new DesktopAppearance(ports);
    const started = store.initialize();
    await settle();
    state.calls[0]!.reject(failure);
    await started;
    expect(store.getSnapshot()).toMatchObject({ phase: "error", error: text });
  });

  it("fails when the shell's answer has no boolean", async () => {
    const { store } = await readyStore(null, { applicationDark: "yes" } as never);
    expect(store.getSnapshot()).toMatchObject({
      phase: "error",
      error: "Native appearance is unavailable.",
      errorKey: "desktop.appearance.unavailable",
    });
  });

  it("stops on an invalid saved value until it is removed, without touching it", async () => {
    const { ports, state } = fakePorts("blue");
    const store = new DesktopAppearance(ports);
    await store.initialize();
    expect(store.getSnapshot()).toMatchObject({
      phase: "error",
      error: "The saved appearance preference is invalid.",
      errorKey: "desktop.appearance.invalidPreference",
    });
    expect(state.calls).toHaveLength(0);
    await store.retry();
    expect(store.getSnapshot().phase).toBe("error");
    expect(state.saved).toBe("blue");

    state.saved = null;
    const retried = store.retry();
    await settle();
    expect(pick(store.getSnapshot())).toEqual({ phase: "loading", preference: "system", appearance: "light" });
    state.calls[0]!.resolve(dark);
    await retried;
    expect(store.getSnapshot().phase).toBe("ready");
  });

  it("starts once, and a retry replaces the attempt: the old one's result and events are ignored", async () => {
    const { ports, state, emit } = fakePorts();
    const store = new DesktopAppearance(ports);
    const first = store.initialize();
    expect(store.initialize()).toBe(first);
    await settle();
    expect(state.calls).toHaveLength(1);

    const second = store.retry();
    await settle();
    expect(state.calls).toHaveLength(2);
    expect(state.unsubscribed).toBe(1);
    state.calls[1]!.resolve(light);
    await second;
    state.calls[0]!.resolve(dark);
    await first;
    state.listeners[0]!(dark);
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference: "system", appearance: "light" });
    emit(true);
    expect(store.getSnapshot().appearance).toBe("dark");
  });
});

describe("appearance changes", () => {
  it("choosing light on a dark system saves, publishes at once, then paints light", async () => {
    const { store, state } = await readyStore(null, dark);
    const seen = record(store);
    const change = store.setPreference("light");
    await settle();
    expect(state.writes).toEqual(["light"]);
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference: "light", appearance: "dark" });
    state.calls[1]!.resolve(light);
    await change;
    expect(seen.map(pick)).toEqual([
      { phase: "ready", preference: "light", appearance: "dark" },
      { phase: "ready", preference: "light", appearance: "light" },
    ]);
    expect(state.calls.map((c) => c.preference)).toEqual(["system", "light"]);
  });

  it("two quick changes reach the shell one after the other, in order", async () => {
    const { store, state, preferences } = await readyStore("light", light);
    const toDark = store.setPreference("dark");
    const toSystem = store.setPreference("system");
    await settle();
    expect(preferences()).toEqual(["light", "dark"]);
    state.calls[1]!.resolve(dark);
    await toDark;
    await settle();
    expect(preferences()).toEqual(["light", "dark", "system"]);
    state.calls[2]!.resolve(dark);
    await toSystem;
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference: "system", appearance: "dark" });
    expect(state.writes).toEqual(["dark", "system"]);
  });

  it("an event during a change wins over the command's result", async () => {
    const { store, state, emit } = await readyStore("light", light);
    const change = store.setPreference("system");
    await settle();
    emit(true);
    state.calls[1]!.resolve(light);
    await change;
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference: "system", appearance: "dark" });
  });

  it("a failed change restores the previous preference, saved and applied, and reports the failure", async () => {
    const { store, state, preferences } = await readyStore(null, dark);
    const seen = record(store);
    const change = store.setPreference("light");
    await settle();
    state.calls[1]!.reject("Unsupported appearance: light");
    await settle();
    expect(preferences()).toEqual(["system", "light", "system"]);
    state.calls[2]!.resolve(dark);
    await expect(change).rejects.toThrow(new Error("Unsupported appearance: light"));
    expect(state.writes).toEqual(["light", "system"]);
    expect(state.saved).toBe("system");
    expect(seen.map(pick)).toEqual([
      { phase: "ready", preference: "light", appearance: "dark" },
      { phase: "ready", preference: "system", appearance: "dark" },
    ]);
    // The queue goes on after a failure.
    const next = store.setPreference("dark");
    await settle();
    state.calls[3]!.resolve(dark);
    await next;
    expect(store.getSnapshot().preference).toBe("dark");
  });

  it("a change that storage refuses leaves the saved value alone and stays ready", async () => {
    const { store, state, preferences } = await readyStore("dark", dark);
    state.failWrite = true;
    const change = store.setPreference("light");
    await settle();
    expect(preferences()).toEqual(["dark", "dark"]);
    state.calls[1]!.resolve(dark);
    await expect(change).rejects.toThrow("storage full");
    expect(state.saved).toBe("dark");
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference: "dark", appearance: "dark" });
  });

  it("when restoring fails too, the previous snapshot shows in the error phase and the caller gets both failures", async () => {
    const { store, state } = await readyStore("dark", dark);
    const change = store.setPreference("light");
    await settle();
    state.calls[1]!.reject("first");
    await settle();
    state.calls[2]!.reject("second");
    const failure = await change.catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AppearanceError);
    expect(failure).toMatchObject({
      message: "Appearance could not be saved or restored.",
      failures: ["first", "second"],
    });
    expect(pick(store.getSnapshot())).toEqual({
      phase: "error",
      preference: "dark",
      appearance: "dark",
      error: "Appearance could not be saved or restored. Try again.",
    });
    expect(state.saved).toBe("dark");

    await expect(store.setPreference("system")).rejects.toThrow("Appearance is not ready.");
    const retried = store.retry();
    await settle();
    expect(state.calls.at(-1)!.preference).toBe("dark");
    state.calls.at(-1)!.resolve(dark);
    await retried;
    expect(store.getSnapshot().phase).toBe("ready");
  });

  it("refuses changes before it is ready and after disposal, when it also stops listening", async () => {
    const { ports, state } = fakePorts();
    const store = new DesktopAppearance(ports);
    await expect(store.setPreference("dark")).rejects.toThrow("Appearance is not ready.");
    const started = store.initialize();
    await settle();
    state.calls[0]!.resolve(dark);
    await started;

    const listener = vi.fn();
    store.subscribe(listener);
    store.dispose();
    expect(state.unsubscribed).toBe(1);
    state.listeners[0]!(light);
    expect(listener).not.toHaveBeenCalled();
    await expect(store.setPreference("light")).rejects.toThrow("Appearance is not ready.");
    await store.retry();
    expect(state.calls).toHaveLength(1);
  });
});

describe("native appearance ports", () => {
  type Call = { id: number; cmd: string; args: Record<string, unknown> };
  let remove = () => undefined as void;
  afterEach(() => remove());

  it("apply the preference through the shell and follow its change event", async () => {
    const calls: Call[] = [];
    const onCall = (event: Event) => {
      event.preventDefault();
      const call = JSON.parse((event as CustomEvent<string>).detail) as Call;
      calls.push(call);
      const value = call.cmd === "set_native_appearance" ? { applicationDark: call.args.preference !== "light" } : null;
      const detail = JSON.stringify({ id: call.id, ok: true, value });
      queueMicrotask(() => document.dispatchEvent(new CustomEvent("lumaro-ipc-reply", { detail })));
    };
    document.addEventListener("lumaro-ipc-call", onCall);
    remove = () => document.removeEventListener("lumaro-ipc-call", onCall);

    const items = new Map([[APPEARANCE_STORAGE_KEY, "dark"]]);
    const storage = {
      getItem: (k: string) => items.get(k) ?? null,
      setItem: (k: string, v: string) => void items.set(k, v),
    };
    const store = new DesktopAppearance(nativePorts(() => storage));
    await store.initialize();
    expect(pick(store.getSnapshot())).toEqual({ phase: "ready", preference: "dark", appearance: "dark" });
    expect(calls.map((c) => [c.cmd, c.args.event ?? c.args.preference])).toEqual([
      ["event|listen", "lumaro-appearance-changed"],
      ["set_native_appearance", "dark"],
    ]);

    await store.setPreference("system");
    expect(items.get(APPEARANCE_STORAGE_KEY)).toBe("system");
    const deliver = (payload: unknown) =>
      document.dispatchEvent(
        new CustomEvent("lumaro-ipc-deliver", {
          detail: JSON.stringify([{ kind: "event", event: "lumaro-appearance-changed", payload }]),
        }),
      );
    deliver({ applicationDark: false });
    expect(store.getSnapshot().appearance).toBe("light");
    store.dispose();
    expect(calls.at(-1)!.cmd).toBe("event|unlisten");
  });

  it("count unreadable storage as no saved preference", () => {
    const ports = nativePorts(() => {
      throw new Error("denied");
    });
    expect(ports.read()).toBeNull();
  });
});
