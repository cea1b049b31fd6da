// @vitest-environment node
import { createHash } from "node:crypto";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PlatformError, WireError, type DesktopAuthExchange } from "@lumaro/client";
import { BrowserSignIn, type BrowserSignInPhase, type BrowserSignInPorts } from "./browser-sign-in";

const DASHBOARD = "https://dashboard.example/";
const REQUEST_ID = "r".repeat(43);
const AUTHORIZE_URL = `https://dashboard.example/desktop/sign-in?request=${REQUEST_ID}`;
const CODE = "BLUE-42";
const MINUTE = 60_000;

const EXPIRED = "This sign-in request has expired. Please try again.";
const RETRYING = "Unable to reach your account service. Retrying…";
const BROWSER_FAILED = "Unable to open your browser.";

interface FixtureOptions {
  authorizeUrl?: string;
  expiresInMs?: number;
}

/** A sign-in over scripted ports; `log` records the shell-facing calls in order. */
function fixture(options: FixtureOptions = {}) {
  const log: string[] = [];
  const exchangeTimes: number[] = [];
  let onCallback: ((payload: unknown) => void) | null = null;
  let created: { challenge: string; state: string } | null = null;

  const exchange = vi.fn(async (_id: string, _verifier: string): Promise<DesktopAuthExchange> => ({
    status: "pending",
  }));
  const createRequest = vi.fn(async (challenge: string, state: string) => {
    created = { challenge, state };
    return {
      request_id: REQUEST_ID,
      authorize_url: options.authorizeUrl ?? AUTHORIZE_URL,
      expires_at: new Date(Date.now() + (options.expiresInMs ?? 10 * MINUTE)).toISOString(),
      verification_code: CODE,
    };
  });
  const verify = vi.fn(async (_hash: string) => undefined);
  const openExternal = vi.fn(async (url: string) => void log.push(`open ${url}`));

  const ports: BrowserSignInPorts = {
    client: {
      getClientConfiguration: async () => ({ dashboard_url: DASHBOARD }),
      createDesktopAuthRequest: createRequest,
      exchangeDesktopAuthRequest: async (id, verifier) => {
        exchangeTimes.push(Date.now());
        return exchange(id, verifier);
      },
    },
    auth: { verifyOneTimeToken: verify },
    openExternal,
    bind: async (id, state) => void log.push(`bind ${id === REQUEST_ID} ${state === created?.state}`),
    clear: async (id) => void log.push(`clear ${id === REQUEST_ID}`),
    listen: async (callback) => {
      log.push("listen");
      onCallback = callback;
      return () => {
        log.push("unlisten");
        onCallback = null;
      };
    },
  };

  const signIn = new BrowserSignIn(ports);
  const phases: BrowserSignInPhase[] = [];
  signIn.subscribe(() => phases.push(signIn.getSnapshot().phase));

  return {
    signIn,
    phases,
    log,
    exchange,
    exchangeTimes,
    createRequest,
    verify,
    openExternal,
    created: () => created!,
    fire: (payload: unknown) => onCallback?.(payload),
    callbackEvent: (overrides: Record<string, unknown> = {}) => ({
      route: "desktop-auth",
      request_id: REQUEST_ID,
      state: created!.state,
      ...overrides,
    }),
  };
}

/** Lets real asynchronous work (the SHA-256 digest) finish while the clock stands still. */
async function until(condition: () => boolean): Promise<void> {
  const deadline = performance.now() + 4_000;
  while (!condition() && performance.now() < deadline) await new Promise((done) => setImmediate(done));
  expect(condition()).toBe(true);
}

/** Starts and lets the attempt reach its first exchange; gives back the attempt's promise, wrapped. */
async function startWaiting(f: ReturnType<typeof fixture>): Promise<{ run: Promise<void> }> {
  const polls = f.exchange.mock.calls.length;
  const run = f.signIn.start();
  await until(() => f.signIn.getSnapshot().phase === "waiting" && f.exchange.mock.calls.length === polls + 1);
  return { run };
}

const advance = (ms: number) => vi.advanceTimersByTimeAsync(ms);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  vi.setSystemTime(new Date("2026-03-01T12:00:00Z"));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("a browser sign-in", () => {
  it("binds the request, opens its page, polls with the verifier and completes with the token", async () => {
    const f = fixture();
    f.exchange
      .mockResolvedValueOnce({ status: "pending" })
      .mockResolvedValueOnce({ status: "approved", token_hash: "hash-1" });
    const { run } = await startWaiting(f);

    expect(f.signIn.getSnapshot()).toEqual({ phase: "waiting", error: null, code: CODE });
    expect(f.log).toEqual(["listen", "bind true true", `open ${AUTHORIZE_URL}`]);

    // The proof: 43-character base64url values, the challenge being S256 of the verifier.
    const { challenge, state } = f.created();
    const verifier = f.exchange.mock.calls[0]![1];
    for (const value of [challenge, state, verifier]) expect(value).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(challenge).toBe(createHash("sha256").update(verifier).digest("base64url"));
    expect(state).not.toBe(verifier);

    await advance(2_000);
    await run;
    expect(f.verify).toHaveBeenCalledWith("hash-1");
    expect(f.phases.filter((phase, index) => phase !== f.phases[index - 1])).toEqual([
      "starting",
      "waiting",
      "verifying",
      "complete",
    ]);
    expect(f.signIn.getSnapshot()).toEqual({ phase: "complete", error: null, code: null });
    expect(f.log.slice(3)).toEqual(["unlisten", "clear true"]);
  });

  it("starts one attempt however often the button is pressed", async () => {
    const f = fixture();
    const first = f.signIn.start();
    const second = f.signIn.start();
    await until(() => f.exchange.mock.calls.length === 1);
    void f.signIn.start();
    expect(f.createRequest).toHaveBeenCalledTimes(1);
    f.signIn.cancel();
    await Promise.all([first, second]);
  });

  it("withdraws the registration and stops polling when cancelled while waiting", async () => {
    const f = fixture();
    const { run } = await startWaiting(f);
    f.signIn.cancel();
    await run;
    expect(f.signIn.getSnapshot()).toEqual({ phase: "idle", error: null, code: null });
    expect(f.log.slice(-2)).toEqual(["unlisten", "clear true"]);
    await advance(30_000);
    expect(f.exchange).toHaveBeenCalledTimes(1);
  });

  it("registers nothing for an attempt cancelled before the platform answered", async () => {
    const f = fixture();
    let answer!: () => void;
    const created = new Promise<void>((resolve) => (answer = resolve));
    const create = f.createRequest.getMockImplementation()!;
    f.createRequest.mockImplementationOnce(async (challenge, state) => {
      await created;
      return create(challenge, state);
    });
    const run = f.signIn.start();
    await until(() => f.createRequest.mock.calls.length === 1);
    f.signIn.cancel();
    answer();
    await run;
    expect(f.log).toEqual([]);
    expect(f.phases).toEqual(["starting", "idle"]);
  });

  it("a new start after an error creates a fresh request", async () => {
    const f = fixture();
    f.exchange.mockResolvedValueOnce({ status: "denied" });
    await f.signIn.start();
    expect(f.signIn.getSnapshot().phase).toBe("error");
    const { run } = await startWaiting(f);
    expect(f.createRequest).toHaveBeenCalledTimes(2);
    expect(f.signIn.getSnapshot().error).toBeNull();
    f.signIn.cancel();
    await run;
  });

  it("after dispose publishes nothing and leaves no registration behind", async () => {
    const f = fixture();
    const { run } = await startWaiting(f);
    const seen = f.phases.length;
    f.signIn.dispose();
    await run;
    await advance(10_000);
    expect(f.phases.length).toBe(seen);
    expect(f.log.slice(-2)).toEqual(["unlisten", "clear true"]);
    await f.signIn.start();
    expect(f.createRequest).toHaveBeenCalledTimes(1);
  });
});

describe("the sign-in address", () => {
  it.each([
    ["an extra query parameter", `${AUTHORIZE_URL}&next=%2Fevil`, false],
    ["another host", `https://evil.example/desktop/sign-in?request=${REQUEST_ID}`, false],
    ["another path", `https://dashboard.example/desktop/sign-in/x?request=${REQUEST_ID}`, false],
    ["another request", `https://dashboard.example/desktop/sign-in?request=${"x".repeat(43)}`, false],
    ["a fragment", `${AUTHORIZE_URL}#top`, false],
    [
      "the same address spelled differently",
      `HTTPS://Dashboard.Example:443/desktop/sign-in?request=${REQUEST_ID}`,
      true,
    ],
  ])("with %s is %s", async (_name, authorizeUrl, accepted) => {
    const f = fixture({ authorizeUrl });
    const run = f.signIn.start();
    if (accepted) {
      await until(() => f.signIn.getSnapshot().phase === "waiting");
      f.signIn.cancel();
      await run;
      return;
    }
    await run;
    expect(f.signIn.getSnapshot()).toEqual({
      phase: "error",
      error: "The sign-in address does not match your account service.",
      code: null,
    });
    expect(f.log).toEqual([]);
    expect(f.openExternal).not.toHaveBeenCalled();
  });
});

describe("expiry", () => {
  it.each([
    ["ten minutes ahead ends at the five-minute limit", 10 * MINUTE, 5 * MINUTE],
    ["one minute ahead ends then", MINUTE, MINUTE],
  ])("a request expiring %s", async (_name, expiresInMs, endsAfter) => {
    const f = fixture({ expiresInMs });
    const started = Date.now();
    const { run } = await startWaiting(f);
    await advance(endsAfter - 1);
    expect(f.signIn.getSnapshot().phase).toBe("waiting");
    await advance(1);
    await run;
    expect(Date.now() - started).toBe(endsAfter);
    expect(f.signIn.getSnapshot()).toEqual({ phase: "error", error: EXPIRED, code: null });
    expect(f.log.slice(-2)).toEqual(["unlisten", "clear true"]);
    const polls = f.exchange.mock.calls.length;
    await advance(MINUTE);
    expect(f.exchange).toHaveBeenCalledTimes(polls);
  });

  it("a request that is already expired is never registered", async () => {
    const f = fixture({ expiresInMs: 0 });
    await f.signIn.start();
    expect(f.signIn.getSnapshot().error).toBe(EXPIRED);
    expect(f.log).toEqual([]);
  });

  it("the limit does not interrupt a verification in progress", async () => {
    const f = fixture();
    let verified!: () => void;
    f.verify.mockImplementationOnce(() => new Promise<undefined>((done) => (verified = () => done(undefined))));
    f.exchange.mockResolvedValueOnce({ status: "approved", token_hash: "late" });
    const run = f.signIn.start();
    await until(() => f.signIn.getSnapshot().phase === "verifying");
    f.signIn.cancel();
    await advance(6 * MINUTE);
    expect(f.signIn.getSnapshot().phase).toBe("verifying");
    verified();
    await run;
    expect(f.signIn.getSnapshot().phase).toBe("complete");
  });
});

describe("the platform's answers to the exchange", () => {
  it("three 503 answers wait 4, 8 and 10 seconds while showing the retrying message", async () => {
    const f = fixture();
    const unavailable = new PlatformError(503, { title: "Service unavailable" });
    f.exchange
      .mockRejectedValueOnce(unavailable)
      .mockRejectedValueOnce(unavailable)
      .mockRejectedValueOnce(unavailable)
      .mockResolvedValueOnce({ status: "pending" });
    const run = f.signIn.start();
    await until(() => f.exchange.mock.calls.length === 1);
    await advance(0);
    expect(f.signIn.getSnapshot()).toEqual({ phase: "waiting", error: RETRYING, code: CODE });
    await advance(4_000 + 8_000 + 10_000 + 2_000);
    const gaps = f.exchangeTimes.slice(1).map((time, index) => time - f.exchangeTimes[index]!);
    expect(gaps).toEqual([4_000, 8_000, 10_000, 2_000]);
    // A pending answer clears the message and brings back the normal pace.
    expect(f.signIn.getSnapshot()).toEqual({ phase: "waiting", error: null, code: CODE });
    f.signIn.cancel();
    await run;
  });

  it.each([
    ["a 429", new PlatformError(429, { title: "Slow down" })],
    ["a network failure", new TypeError("fetch failed")],
  ])("%s is retried", async (_name, failure) => {
    const f = fixture();
    f.exchange.mockRejectedValueOnce(failure);
    const { run } = await startWaiting(f);
    await advance(0);
    expect(f.signIn.getSnapshot().error).toBe(RETRYING);
    await advance(4_000);
    expect(f.exchange).toHaveBeenCalledTimes(2);
    f.signIn.cancel();
    await run;
  });

  it.each([
    [
      "a 400 ends with the platform's message",
      () => Promise.reject(new PlatformError(400, { title: "The verifier does not match." })),
      "The verifier does not match.",
    ],
    [
      "a malformed answer ends with its message",
      () => Promise.reject(new WireError("$.status", "a known status")),
      "Invalid platform payload at $.status: expected a known status",
    ],
    [
      "a declined request",
      () => Promise.resolve({ status: "denied" } as const),
      "Sign-in was declined in your browser.",
    ],
    ["an expired request", () => Promise.resolve({ status: "expired" } as const), EXPIRED],
  ])("%s", async (_name, answer, message) => {
    const f = fixture();
    f.exchange.mockImplementationOnce(answer);
    await f.signIn.start();
    expect(f.signIn.getSnapshot()).toEqual({ phase: "error", error: message, code: null });
    expect(f.log.slice(-2)).toEqual(["unlisten", "clear true"]);
  });

  it.each([
    ["its message", new Error("Token has expired or is invalid"), "Token has expired or is invalid"],
    ["the general message for a failure without one", "opaque", "Unable to sign in. Please try again."],
  ])("a failed verification ends the attempt with %s", async (_name, failure, message) => {
    const f = fixture();
    f.exchange.mockResolvedValueOnce({ status: "approved", token_hash: "hash" });
    f.verify.mockRejectedValueOnce(failure);
    await f.signIn.start();
    expect(f.phases.slice(-2)).toEqual(["verifying", "error"]);
    expect(f.signIn.getSnapshot().error).toBe(message);
  });
});

describe("the callback event", () => {
  it.each([
    ["the matching event", {}, true],
    ["a wrong state", { state: "s".repeat(43) }, false],
    ["another request", { request_id: "x".repeat(43) }, false],
    ["another route", { route: "navigate" }, false],
  ])("%s during a wait", async (_name, overrides, accepted) => {
    const f = fixture();
    const { run } = await startWaiting(f);
    await advance(0);
    expect(f.signIn.callback(f.callbackEvent(overrides))).toBe(accepted);
    await advance(0);
    expect(f.exchange).toHaveBeenCalledTimes(accepted ? 2 : 1);
    f.signIn.cancel();
    await run;
  });

  it("arrives through the listened event and wakes the wait", async () => {
    const f = fixture();
    f.exchange
      .mockResolvedValueOnce({ status: "pending" })
      .mockResolvedValueOnce({ status: "approved", token_hash: "h" });
    const { run } = await startWaiting(f);
    await advance(0);
    f.fire(f.callbackEvent());
    await run;
    expect(f.signIn.getSnapshot().phase).toBe("complete");
    expect(Date.now()).toBe(f.exchangeTimes[0]);
  });

  it("arriving while an exchange is under way skips the wait after it", async () => {
    const f = fixture();
    let answer!: (value: DesktopAuthExchange) => void;
    f.exchange.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const { run } = await startWaiting(f);
    expect(f.signIn.callback(f.callbackEvent())).toBe(true);
    answer({ status: "pending" });
    await advance(0);
    expect(f.exchangeTimes).toEqual([Date.now(), Date.now()]);
    // Only once: the exchange after that waits the usual interval again.
    await advance(1_999);
    expect(f.exchange).toHaveBeenCalledTimes(2);
    f.signIn.cancel();
    await run;
  });

  it("is ignored once the request has expired", async () => {
    const f = fixture({ expiresInMs: 3_000 });
    const { run } = await startWaiting(f);
    const event = f.callbackEvent();
    await advance(3_000);
    await run;
    expect(f.signIn.callback(event)).toBe(false);
    expect(f.signIn.getSnapshot().error).toBe(EXPIRED);
  });

  it.each([null, "desktop-auth", 42])("ignores the payload %s", async (payload) => {
    const f = fixture();
    const { run } = await startWaiting(f);
    expect(f.signIn.callback(payload)).toBe(false);
    f.signIn.cancel();
    await run;
  });
});

describe("the browser", () => {
  it("failing to open keeps the attempt waiting with a message, and opening again clears it", async () => {
    const f = fixture();
    f.openExternal.mockRejectedValueOnce("no handler for https");
    const { run } = await startWaiting(f);
    await advance(0);
    expect(f.signIn.getSnapshot()).toEqual({ phase: "waiting", error: BROWSER_FAILED, code: CODE });

    // Polling goes on, and the message stays through pending answers.
    await advance(2_000);
    expect(f.exchange).toHaveBeenCalledTimes(2);
    expect(f.signIn.getSnapshot().error).toBe(BROWSER_FAILED);

    await f.signIn.reopen();
    expect(f.openExternal).toHaveBeenCalledTimes(2);
    expect(f.openExternal).toHaveBeenLastCalledWith(AUTHORIZE_URL);
    expect(f.signIn.getSnapshot()).toEqual({ phase: "waiting", error: null, code: CODE });
    f.signIn.cancel();
    await run;
  });

  it("is not opened again outside a wait", async () => {
    const f = fixture();
    await f.signIn.reopen();
    f.exchange.mockResolvedValueOnce({ status: "denied" });
    await f.signIn.start();
    await f.signIn.reopen();
    expect(f.openExternal).toHaveBeenCalledTimes(1);
  });
});
