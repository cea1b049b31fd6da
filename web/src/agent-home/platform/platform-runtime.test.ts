// @vitest-environment node
import { describe, expect, it, vi } from "vitest";
import {
  createPlatformRuntime,
  type RuntimeDependencies,
  type RuntimeSession,
  type SessionState,
} from "./platform-runtime";
import { SessionStorageError } from "./session-storage";

const CONFIGURATION = {
  platformUrl: "http://127.0.0.1:47821",
  supabaseUrl: "http://127.0.0.1:47821",
  supabasePublishableKey: "sb_publishable_development_local_platform_key0",
  posthogToken: null,
  posthogHost: null,
  environment: "development",
  releaseVersion: "1.16.34",
};

function fakeSession(restore: () => Promise<void>) {
  let state: SessionState = { phase: "initializing", user: null, error: null };
  const listeners = new Set<() => void>();
  const session = {
    disposed: false,
    active: [] as boolean[],
    initialize: vi.fn(async () => {
      await restore();
      state = { phase: "signedIn", user: { id: "u1" }, error: null };
      listeners.forEach((l) => l());
    }),
    getSnapshot: () => state,
    change(next: SessionState) {
      state = next;
      listeners.forEach((l) => l());
    },
    subscribe: (l: () => void) => (listeners.add(l), () => listeners.delete(l)),
    getAccessToken: async () => "token",
    setActive(active: boolean) {
      this.active.push(active);
    },
    dispose() {
      this.disposed = true;
    },
  };
  return session;
}

function setup(overrides: Partial<RuntimeDependencies> = {}, restore = () => Promise.resolve()) {
  const sessions: ReturnType<typeof fakeSession>[] = [];
  const identities: (string | null)[] = [];
  const analytics: unknown[] = [];
  const deps: RuntimeDependencies = {
    readConfiguration: async () => CONFIGURATION,
    startAnalytics: (options) => analytics.push(options),
    identifyAnalytics: (identity) => identities.push(identity.userId),
    createSession: () => {
      const session = fakeSession(restore);
      sessions.push(session);
      return session as unknown as RuntimeSession;
    },
    storage: { getItem: async () => null, setItem: async () => undefined, removeItem: async () => undefined },
    fetch: globalThis.fetch,
    languageTag: () => "en-US",
    hasFocus: () => true,
    ...overrides,
  };
  return { runtime: createPlatformRuntime(deps), sessions, identities, analytics };
}

describe("platform runtime", () => {
  it("starts analytics without a token, creates the client and session, and publishes ready", async () => {
    const { runtime, sessions, identities, analytics } = setup();
    await runtime.retry();
    const snapshot = runtime.getSnapshot();
    expect(snapshot).toMatchObject({
      initializing: false,
      initializationError: null,
      platformUrl: CONFIGURATION.platformUrl,
    });
    expect(snapshot.client).not.toBeNull();
    expect(snapshot.state?.phase).toBe("signedIn");
    expect(analytics).toEqual([
      { token: undefined, host: undefined, platform: "desktop", releaseVersion: "1.16.34", environment: "development" },
    ]);
    expect(identities).toEqual(["u1"]);
    expect(sessions[0]!.active).toEqual([true]);
  });

  it("tells analytics only of a change of user, not of every published session", async () => {
    const { runtime, sessions, identities } = setup();
    await runtime.retry();
    const session = sessions[0]!;
    session.change({ phase: "signedIn", user: { id: "u1" }, error: "The session could not be refreshed." });
    session.change({ phase: "signedIn", user: { id: "u1" }, error: null });
    session.change({ phase: "signedOut", user: null, error: null });
    session.change({ phase: "error", user: null, error: "offline" });
    session.change({ phase: "signedIn", user: { id: "u1" }, error: null });
    expect(identities).toEqual(["u1", null, "u1"]);
  });

  it.each([
    ["a storage failure while restoring", {}, () => Promise.reject(new SessionStorageError()), "secureStorage"],
    ["another failure while restoring", {}, () => Promise.reject(new Error("offline")), "authentication"],
    [
      "an unreadable configuration",
      { readConfiguration: () => Promise.reject("no shell") },
      undefined,
      "configuration",
    ],
    [
      "an analytics host outside the approved origins",
      {
        readConfiguration: async () => ({
          ...CONFIGURATION,
          posthogToken: "phc_x",
          posthogHost: "https://evil.example",
        }),
      },
      undefined,
      "configuration",
    ],
  ] as const)("publishes the failed stage after %s", async (_name, overrides, restore, stage) => {
    const { runtime, sessions } = setup(overrides as Partial<RuntimeDependencies>, restore);
    await runtime.retry();
    expect(runtime.getSnapshot()).toMatchObject({
      client: null,
      auth: null,
      state: null,
      initializing: false,
      initializationError: stage,
    });
    for (const session of sessions) expect(session.disposed).toBe(true);
  });

  it("joins a running start-up and disposes the previous session on a new one", async () => {
    let release: () => void = () => undefined;
    const { runtime, sessions } = setup({}, () => new Promise<void>((r) => (release = r)));
    const first = runtime.retry();
    expect(runtime.retry()).toBe(first);
    await vi.waitFor(() => expect(sessions[0]?.initialize).toHaveBeenCalled());
    release();
    await first;
    const second = runtime.retry();
    await vi.waitFor(() => expect(sessions[1]?.initialize).toHaveBeenCalled());
    release();
    await second;
    expect(sessions).toHaveLength(2);
    expect(sessions[0]!.disposed).toBe(true);
    expect(sessions[1]!.disposed).toBe(false);
  });
});
