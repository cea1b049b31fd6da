import type { Appearance } from "@lumaro/design";
import type { MessageKey } from "@lumaro/localization";

export type { Appearance };
export type AppearancePreference = "system" | "light" | "dark";
export const APPEARANCE_PREFERENCES: readonly AppearancePreference[] = ["system", "light", "dark"];

export type AppearancePhase = "loading" | "ready" | "error";

export interface AppearanceSnapshot {
  readonly phase: AppearancePhase;
  readonly preference: AppearancePreference;
  /** The effective appearance: the preference, or the system's for "system". */
  readonly appearance: Appearance;
  /** The failure's text in the error phase. */
  readonly error?: string;
  /** The catalogue key of the error text, when the text is one of ours. */
  readonly errorKey?: MessageKey;
}

/** What the shell reports about the window: whether it currently appears dark. */
export interface NativeAppearance {
  readonly applicationDark: boolean;
}

export interface AppearancePorts {
  /** The saved preference as stored, or null when none is saved. */
  read(): string | null;
  write(value: AppearancePreference): void;
  /** Applies the preference at start; resolves with the native appearance. */
  initialize(value: AppearancePreference): Promise<unknown>;
  /** Applies a changed preference; resolves with the native appearance. */
  set(value: AppearancePreference): Promise<unknown>;
  /** Follows the shell's appearance changes; resolves to the function that stops it. */
  subscribe(listener: (native: unknown) => void): Promise<() => void>;
}

/** A failure of the appearance runtime, with the catalogue key of its text. */
export class AppearanceError extends Error {
  readonly key: MessageKey;
  /** For a failed rollback: the original failure and the rollback's. */
  readonly failures: readonly unknown[];

  constructor(key: MessageKey, message: string, failures: readonly unknown[] = []) {
    super(message);
    this.name = "AppearanceError";
    this.key = key;
    this.failures = failures;
  }
}

const INVALID_PREFERENCE = () =>
  new AppearanceError("desktop.appearance.invalidPreference", "The saved appearance preference is invalid.");
const UNAVAILABLE = () => new AppearanceError("desktop.appearance.unavailable", "Native appearance is unavailable.");
const NOT_READY = () => new AppearanceError("desktop.appearance.notReady", "Appearance is not ready.");
const LOAD_FAILED = { key: "desktop.appearance.loadFailed", text: "Appearance could not be loaded." } as const;
const SAVE_FAILED = {
  key: "desktop.appearance.saveFailed",
  text: "Appearance could not be saved or restored. Try again.",
} as const;
const RESTORE_FAILED = (failures: unknown[]) =>
  new AppearanceError("desktop.appearance.restoreFailed", "Appearance could not be saved or restored.", failures);

export function isAppearancePreference(value: unknown): value is AppearancePreference {
  return typeof value === "string" && (APPEARANCE_PREFERENCES as readonly string[]).includes(value);
}

function nativeAppearance(value: unknown): NativeAppearance {
  if (typeof value === "object" && value !== null && typeof (value as NativeAppearance).applicationDark === "boolean") {
    return { applicationDark: (value as NativeAppearance).applicationDark };
  }
  throw UNAVAILABLE();
}

export function resolveAppearance(preference: AppearancePreference, native: NativeAppearance): Appearance {
  if (preference !== "system") return preference;
  return native.applicationDark ? "dark" : "light";
}

/** The failure's own text (the shell rejects with plain strings), with its key when it is ours. */
function describeFailure(failure: unknown): { text: string; key?: MessageKey } {
  if (failure instanceof AppearanceError) return { text: failure.message, key: failure.key };
  if (failure instanceof Error && failure.message) return { text: failure.message };
  if (typeof failure === "string" && failure) return { text: failure };
  return LOAD_FAILED;
}

function asError(failure: unknown): Error {
  return failure instanceof Error ? failure : new Error(describeFailure(failure).text);
}

/** A first guess of the system's appearance, used until the shell has answered. */
function guessNative(): NativeAppearance {
  const query = typeof window !== "undefined" ? window.matchMedia?.("(prefers-color-scheme: dark)") : undefined;
  return { applicationDark: query?.matches === true };
}

/** The saved preference as far as it can be read at once; "system" when there is none or it is unreadable. */
export function savedPreference(ports: Pick<AppearancePorts, "read">): AppearancePreference {
  try {
    const saved = ports.read();
    return isAppearancePreference(saved) ? saved : "system";
  } catch {
    return "system";
  }
}

/**
 * The snapshot before the shell has answered: loading, the saved preference, the page's own guess of the
 * system's appearance. The start screen in index.html makes the same choice, so nothing changes colour
 * when the application takes over.
 */
export function initialAppearanceSnapshot(preference: AppearancePreference = "system"): AppearanceSnapshot {
  return Object.freeze({
    phase: "loading",
    preference,
    appearance: resolveAppearance(preference, guessNative()),
  });
}

/**
 * The window's appearance: the saved preference, applied through the shell,
 * following the shell's change events, with serialised changes that roll back
 * on failure. Publishes an immutable snapshot on every change.
 */
export class DesktopAppearance {
  private readonly ports: AppearancePorts;
  private snapshot: AppearanceSnapshot;
  private readonly listeners = new Set<() => void>();
  private native: NativeAppearance;
  /** Grows with every native state taken in; a command's result never overrides a newer event. */
  private nativeRevision = 0;
  private attempt = 0;
  private initializing: Promise<void> | null = null;
  private unsubscribeNative: (() => void) | null = null;
  private changes: Promise<unknown> = Promise.resolve();
  private disposed = false;

  constructor(ports: AppearancePorts) {
    this.ports = ports;
    this.native = guessNative();
    this.snapshot = initialAppearanceSnapshot(savedPreference(ports));
  }

  getSnapshot = (): AppearanceSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    if (this.disposed) return () => undefined;
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** Starts once; later calls return the same promise. */
  initialize(): Promise<void> {
    if (this.disposed) return Promise.resolve();
    this.initializing ??= this.start();
    return this.initializing;
  }

  /** Forgets the last attempt and starts again. */
  retry(): Promise<void> {
    if (this.disposed) return Promise.resolve();
    this.initializing = null;
    return this.initialize();
  }

  /** Queues a change of preference after the ones before it, whatever their outcome. */
  setPreference(preference: AppearancePreference): Promise<void> {
    const change = this.changes.then(() => this.change(preference));
    this.changes = change.catch(() => undefined);
    return change;
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.attempt += 1;
    this.unsubscribeNative?.();
    this.unsubscribeNative = null;
    this.listeners.clear();
  }

  private publish(next: Omit<AppearanceSnapshot, "appearance"> & { appearance?: Appearance }): void {
    if (this.disposed) return;
    const snapshot: AppearanceSnapshot = Object.freeze({
      phase: next.phase,
      preference: next.preference,
      appearance: next.appearance ?? resolveAppearance(next.preference, this.native),
      ...(next.error === undefined ? {} : { error: next.error }),
      ...(next.errorKey === undefined ? {} : { errorKey: next.errorKey }),
    });
    const current = this.snapshot;
    if (
      current.phase === snapshot.phase &&
      current.preference === snapshot.preference &&
      current.appearance === snapshot.appearance &&
      current.error === snapshot.error &&
      current.errorKey === snapshot.errorKey
    ) {
      return;
    }
    this.snapshot = snapshot;
    for (const listener of [...this.listeners]) listener();
  }

  /** Takes a command's result as the native state unless an event came in since `revision`. */
  private adoptResult(result: unknown, revision: number): void {
    const native = nativeAppearance(result);
    if (this.nativeRevision === revision) {
      this.native = native;
      this.nativeRevision += 1;
    }
  }

  private onNativeEvent(payload: unknown): void {
    let native: NativeAppearance;
    try {
      native = nativeAppearance(payload);
    } catch {
      return;
    }
    this.native = native;
    this.nativeRevision += 1;
    this.publish({ ...this.snapshot, appearance: undefined });
  }

  private async start(): Promise<void> {
    const attempt = ++this.attempt;
    const current = () => attempt === this.attempt && !this.disposed;
    this.unsubscribeNative?.();
    this.unsubscribeNative = null;
    try {
      const saved = this.ports.read();
      if (saved !== null && !isAppearancePreference(saved)) throw INVALID_PREFERENCE();
      const preference: AppearancePreference = saved ?? "system";

      const unsubscribe = await this.ports.subscribe((payload) => {
        if (current()) this.onNativeEvent(payload);
      });
      if (!current()) {
        unsubscribe();
        return;
      }
      this.unsubscribeNative = unsubscribe;

      this.publish({ phase: "loading", preference });
      const revision = this.nativeRevision;
      const result = await this.ports.initialize(preference);
      if (!current()) return;
      this.adoptResult(result, revision);
      this.publish({ phase: "ready", preference });
    } catch (failure) {
      if (!current()) return;
      const { text, key } = describeFailure(failure);
      this.publish({ phase: "error", preference: this.snapshot.preference, error: text, errorKey: key });
    }
  }

  private async change(preference: AppearancePreference): Promise<void> {
    if (this.disposed || this.snapshot.phase !== "ready") throw NOT_READY();
    if (!isAppearancePreference(preference)) throw new Error(`Unsupported appearance: ${String(preference)}`);
    const previous = this.snapshot;
    let saved = false;
    try {
      this.ports.write(preference);
      saved = true;
      this.publish({ ...previous, preference, appearance: previous.appearance });
      const revision = this.nativeRevision;
      const result = await this.ports.set(preference);
      if (this.disposed) return;
      this.adoptResult(result, revision);
      this.publish({ phase: "ready", preference });
    } catch (failure) {
      if (this.disposed) throw asError(failure);
      await this.rollBack(previous, failure, saved);
      throw asError(failure);
    }
  }

  /** Restores the previous preference; storage is rewritten only when the new value reached it. */
  private async rollBack(previous: AppearanceSnapshot, failure: unknown, saved: boolean): Promise<void> {
    try {
      if (saved) this.ports.write(previous.preference);
      this.publish(previous);
      const revision = this.nativeRevision;
      const result = await this.ports.set(previous.preference);
      if (this.disposed) return;
      this.adoptResult(result, revision);
      this.publish({ phase: "ready", preference: previous.preference });
    } catch (rollbackFailure) {
      this.publish({ ...previous, phase: "error", error: SAVE_FAILED.text, errorKey: SAVE_FAILED.key });
      throw RESTORE_FAILED([failure, rollbackFailure]);
    }
  }
}
