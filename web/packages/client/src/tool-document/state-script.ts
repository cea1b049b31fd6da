/**
 * The app data interface a tool's script sees as `window.orvanel.state`:
 * `get()` and `set(value)`, carried as window messages to the container.
 * Self-contained (no imports, no outer names): it is written into the tool's
 * document as its own source text, with the channel as its argument.
 */
export function installToolState(channel: string, win: Window): void {
  const MAX_BYTES = 1_048_576;
  const MAX_DEPTH = 32;
  const MAX_VALUES = 131_072;
  const MAX_PENDING = 64;
  const TIMEOUT_MS = 30_000;
  const CODES = ["conflict", "unavailable", "invalid"];
  type Pending = {
    resolve: (value: { data: unknown; revision: number }) => void;
    reject: (error: Error) => void;
    timer: number;
  };
  const pending = new Map<string, Pending>();
  let sequence = 0;
  let revision: number | null = null;
  let conflicted = false;
  let loading: Promise<unknown> | null = null;

  const failure = (message: string, code: string) => Object.assign(new Error(message), { code });

  function clone(value: unknown): unknown {
    let count = 0;
    const open = new Set<object>();
    const check = (item: unknown, depth: number): void => {
      count++;
      if (depth > MAX_DEPTH || count > MAX_VALUES)
        throw failure("App data exceeds the nesting or size limit.", "invalid");
      if (item === null || typeof item === "string" || typeof item === "boolean") return;
      if (typeof item === "number" && Number.isFinite(item)) return;
      if (typeof item !== "object" || open.has(item)) throw failure("App data must contain acyclic JSON.", "invalid");
      const prototype = Object.getPrototypeOf(item);
      if (!Array.isArray(item) && prototype !== Object.prototype && prototype !== null) {
        throw failure("App data must contain JSON.", "invalid");
      }
      open.add(item);
      for (const child of Array.isArray(item) ? item : Object.values(item)) check(child, depth + 1);
      open.delete(item);
    };
    check(value, 0);
    const text = JSON.stringify(value);
    if (new TextEncoder().encode(text).byteLength > MAX_BYTES)
      throw failure("App data exceeds the 1 MB limit.", "invalid");
    return JSON.parse(text);
  }

  function request(operation: "get" | "set", data?: unknown): Promise<{ data: unknown; revision: number }> {
    if (pending.size >= MAX_PENDING) {
      return Promise.reject(failure("Too many app data operations are pending.", "unavailable"));
    }
    const id = String(++sequence);
    return new Promise((resolve, reject) => {
      const timer = win.setTimeout(() => {
        pending.delete(id);
        reject(failure("Saving app data timed out. Try again.", "unavailable"));
      }, TIMEOUT_MS);
      pending.set(id, { resolve, reject, timer });
      const message = operation === "set" ? { id, operation, data, revision } : { id, operation };
      win.parent.postMessage({ channel, request: message }, "*");
    });
  }

  function answer(response: Record<string, unknown>, entry: Pending): void {
    const result = response.result as { data?: unknown; revision?: unknown } | null | undefined;
    if (response.ok === true && typeof result === "object" && result !== null) {
      const known = result.revision;
      if (typeof known === "number" && Number.isSafeInteger(known) && known >= 0) {
        try {
          entry.resolve({ data: clone(result.data), revision: known });
        } catch (error) {
          entry.reject(error as Error);
        }
        return;
      }
    } else if (response.ok === false) {
      const code = CODES.includes(response.code as string) ? (response.code as string) : "unavailable";
      if (code === "conflict") conflicted = true;
      const message = typeof response.message === "string" ? response.message : "App data is unavailable.";
      entry.reject(failure(message, code));
      return;
    }
    entry.reject(failure("The app data response is invalid.", "invalid"));
  }

  win.addEventListener("message", (event: MessageEvent) => {
    const data = event.data as { channel?: unknown; response?: Record<string, unknown> } | null;
    if (event.source !== win.parent || typeof data !== "object" || data === null || data.channel !== channel) return;
    const response = data.response;
    if (typeof response !== "object" || response === null || typeof response.id !== "string") return;
    const entry = pending.get(response.id);
    if (entry === undefined) return;
    pending.delete(response.id);
    win.clearTimeout(entry.timer);
    answer(response, entry);
  });

  async function get(): Promise<unknown> {
    const result = await request("get");
    revision = result.revision;
    conflicted = false;
    return result.data;
  }

  async function set(value: unknown): Promise<void> {
    const copy = clone(value);
    if (conflicted) throw failure("This app changed elsewhere. Load its data before saving again.", "conflict");
    if (revision === null) {
      loading ??= get().finally(() => (loading = null));
      await loading;
    }
    const result = await request("set", copy);
    revision = Math.max(revision ?? 0, result.revision);
  }

  const state = Object.freeze({ get, set });
  Object.defineProperty(win, "orvanel", { value: Object.freeze({ state }), writable: false, configurable: false });
}
