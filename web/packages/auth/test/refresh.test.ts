// @vitest-environment node
import { setTimeout as realDelay } from "node:timers/promises";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { AuthSession, AuthUnavailableError, limitFetch, type AuthPhase } from "../src";
import {
  approvedTokenHash,
  memoryStorage,
  platformAccepts,
  setFaults,
  startPlatform,
  storedRefreshToken,
  type MemoryStorage,
  type Platform,
} from "./platform";

// Access tokens live two seconds, well inside the library's renewal margin: every use of the session renews it.
let platform: Platform;
beforeAll(async () => {
  platform = await startPlatform({ tokenTtl: 2, faults: true });
}, 30_000);
afterAll(() => platform?.dispose());
afterEach(async () => {
  vi.useRealTimers();
  await setFaults(platform, {});
});

function fakeClock() {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
}

/** Lets fake time run (and real I/O happen) until the promise settles. */
async function drive<T>(promise: Promise<T>): Promise<T> {
  let settled = false;
  promise.then(
    () => (settled = true),
    () => (settled = true),
  );
  while (!settled) {
    await vi.advanceTimersByTimeAsync(250);
    await new Promise((resolve) => setImmediate(resolve));
  }
  return promise;
}

function session(storage: MemoryStorage) {
  return new AuthSession({ url: platform.url, publishableKey: platform.key, storage });
}

async function signedIn(email: string) {
  const storage = memoryStorage();
  const auth = session(storage);
  await auth.initialize();
  await auth.verifyOneTimeToken(await approvedTokenHash(platform, email));
  const key = [...storage.items.keys()][0]!;
  return { auth, storage, key };
}

describe("refresh pacing", () => {
  it("renews the session in the background only while active", async () => {
    const { auth, storage, key } = await signedIn("pacing@example.com");
    fakeClock();
    const renewed = async (since: string | null) => {
      for (let waited = 0; waited < 5000; waited += 50) {
        await vi.advanceTimersByTimeAsync(1);
        if (storedRefreshToken(storage, key) !== since) return true;
        await realDelay(50);
      }
      return false;
    };
    const idle = async () => {
      const before = storedRefreshToken(storage, key);
      await vi.advanceTimersByTimeAsync(120_000);
      await realDelay(300);
      return storedRefreshToken(storage, key) === before;
    };

    expect(await idle()).toBe(true);
    auth.setActive(true);
    expect(await renewed(storedRefreshToken(storage, key))).toBe(true);
    await realDelay(300);

    auth.setActive(false);
    expect(await idle()).toBe(true);

    // Quick focus changes are applied in order: the last one wins.
    auth.setActive(true);
    auth.setActive(false);
    await realDelay(300);
    expect(await idle()).toBe(true);

    // While inactive a request still gets a fresh token.
    vi.useRealTimers();
    expect(await platformAccepts(platform, await auth.getAccessToken(false))).toBe(true);
    expect(auth.getSnapshot().phase).toBe("signedIn");
    auth.dispose();
  });
});

describe("an unreachable service", () => {
  // The library reports each failed fetch on the console; keep the run's output readable.
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.restoreAllMocks();
  });

  it("keeps the saved user at start-up, reports tokens as retryable, and recovers", async () => {
    const { auth, storage } = await signedIn("offline@example.com");
    const user = auth.getSnapshot().user;
    auth.dispose();
    await platform.stop();
    try {
      fakeClock();
      const restored = session(storage);
      const seen: AuthPhase[] = [];
      restored.subscribe(() => seen.push(restored.getSnapshot().phase));
      await drive(restored.initialize());
      expect(seen).toEqual(["signedIn"]);
      expect(restored.getSnapshot()).toEqual({ phase: "signedIn", user, error: null });

      const failure = await drive(restored.getAccessToken(false)).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(AuthUnavailableError);
      expect(failure).toMatchObject({
        retryable: true,
        key: "client.auth.session.unavailable",
        message: "Your sign-in could not be refreshed right now. Check your connection and try again.",
      });
      expect(restored.getSnapshot().phase).toBe("signedIn");

      vi.useRealTimers();
      await platform.start();
      expect(await platformAccepts(platform, await restored.getAccessToken(false))).toBe(true);
      restored.dispose();
    } finally {
      vi.useRealTimers();
      if (
        !(await fetch(platform.url).then(
          () => true,
          () => false,
        ))
      )
        await platform.start();
    }
  }, 30_000);

  it("gives up on a service that never answers, each request after ten seconds", async () => {
    const { auth } = await signedIn("stalled@example.com");
    await setFaults(platform, { stalls: [{ path: "/auth/v1/token" }] });
    fakeClock();
    const started = Date.now();
    const failure = await drive(auth.getAccessToken(true)).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AuthUnavailableError);
    // The library retries a failed renewal within its own thirty-second window; each attempt ends at the limit.
    expect(Date.now() - started).toBeGreaterThanOrEqual(10_000);
    expect(auth.getSnapshot().phase).toBe("signedIn");
    auth.dispose();
  }, 30_000);
});

describe("the request limit", () => {
  it("aborts a request that gets no answer, honours the caller's signal and passes answers through", async () => {
    await setFaults(platform, { stalls: [{ path: "/auth/v1/health" }] });
    const limited = limitFetch(fetch, 200);
    const health = `${platform.url}/auth/v1/health`;

    const started = performance.now();
    await expect(limited(health)).rejects.toMatchObject({ name: "TimeoutError" });
    expect(performance.now() - started).toBeLessThan(5000);

    const caller = new AbortController();
    const reason = new Error("caller stopped");
    const pending = limitFetch(fetch, 60_000)(health, { signal: caller.signal });
    setTimeout(() => caller.abort(reason), 50);
    await expect(pending).rejects.toBe(reason);
    await expect(limitFetch(fetch, 60_000)(health, { signal: AbortSignal.abort(reason) })).rejects.toBe(reason);

    await setFaults(platform, {});
    const answer = await limited(`${platform.url}/auth/v1/settings`, { headers: { apikey: platform.key } });
    expect(answer.status).toBe(200);
    expect(await answer.json()).toMatchObject({ external: { email: true } });
  });
});
