import { beforeEach, describe, expect, test, vi } from "vitest";
import {
  ANALYTICS_ACCOUNT_KEY,
  ANALYTICS_CHOICE_KEY,
  analyticsPendingKey,
  BrowserAnalytics,
  type AnalyticsConsentPort,
} from "./browserAnalytics";
import { runtimeAnalyticsFor, startAnalytics } from "./index";
import type { AnalyticsLibrary } from "./library";

/** A stand-in for the analytics library that keeps its opt-in state and a log of calls. */
function fakeLibrary(options: { identified?: boolean } = {}) {
  const log: string[] = [];
  const state = {
    optedIn: false,
    identified: options.identified ?? false,
    captured: [] as string[],
    registered: {} as Record<string, unknown>,
  };
  const library: AnalyticsLibrary = {
    init: () => log.push("init"),
    register: (properties) => {
      state.registered = properties;
      log.push("register");
    },
    optIn: () => {
      state.optedIn = true;
      log.push("optIn");
    },
    optOut: () => {
      state.optedIn = false;
      log.push("optOut");
    },
    reset: () => {
      state.optedIn = false;
      state.identified = false;
      log.push("reset");
    },
    identify: (userId) => {
      state.identified = true;
      log.push(`identify ${userId}`);
    },
    isIdentified: () => state.identified,
    capture: (event) => state.captured.push(event),
    captureException: () => state.captured.push("$exception"),
  };
  return { library, log, state };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

/** An account consent resource: `enabled` as stored on the platform, with failures on demand. */
function fakeAccount(enabled: boolean | null, failures: { read?: boolean; write?: boolean } = {}) {
  const account = { enabled, reads: 0, writes: [] as boolean[], failures };
  const port: AnalyticsConsentPort = {
    read: async () => {
      account.reads += 1;
      if (account.failures.read) throw new Error("read failed");
      return account.enabled;
    },
    write: async (value) => {
      account.writes.push(value);
      if (account.failures.write) throw new Error("write failed");
      account.enabled = value;
    },
  };
  return { account, port };
}

function createClient(options: { identified?: boolean; configure?: boolean } = {}) {
  const fake = fakeLibrary(options);
  const client = new BrowserAnalytics({
    library: fake.library,
    localStorage: () => window.localStorage,
    sessionStorage: () => window.sessionStorage,
    location: () => window.location,
  });
  if (options.configure ?? true)
    client.initialize("phc_test", "https://eu.i.posthog.com", "desktop", "1.0.0", "production");
  return { client, ...fake };
}

const stored = (key: string) => window.localStorage.getItem(key);

beforeEach(() => {
  window.localStorage.clear();
  window.sessionStorage.clear();
  vi.restoreAllMocks();
});

describe("consent at start", () => {
  test.each([
    ["nothing stored", {}, undefined],
    ["a device choice of true", { [ANALYTICS_CHOICE_KEY]: "true" }, true],
    ["a device choice of false", { [ANALYTICS_CHOICE_KEY]: "false" }, false],
    ["an unreadable device choice", { [ANALYTICS_CHOICE_KEY]: "yes" }, undefined],
    ["a recorded account", { [ANALYTICS_CHOICE_KEY]: "true", [ANALYTICS_ACCOUNT_KEY]: "user-1" }, null],
  ])("%s", (_name, items: Record<string, string>, expected) => {
    for (const [key, value] of Object.entries(items)) window.localStorage.setItem(key, value);
    const { client, state } = createClient();
    expect(client.getSnapshot()).toBe(expected);
    expect(state.optedIn).toBe(expected === true);
  });

  test("storage that cannot be read leaves the choice open", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(createClient().client.getSnapshot()).toBeUndefined();
  });

  test("a user identified by an earlier run is forgotten", () => {
    const { log } = createClient({ identified: true });
    expect(log.slice(0, 2)).toEqual(["init", "reset"]);
  });

  test.each([
    ["without a release and an environment", {}, { app_version: "development", environment: "production" }],
    ["with both", { releaseVersion: "1.16.34", environment: "beta" }, { app_version: "1.16.34", environment: "beta" }],
  ])("the registered properties %s", (_name, members, expected) => {
    const { client, state } = createClient({ configure: false });
    startAnalytics({ posthogToken: "phc_test", posthogHost: "https://eu.i.posthog.com", ...members }, client);
    expect(state.registered).toEqual({ surface: "desktop", event_schema_version: 1, ...expected });
  });

  test("a library that fails leaves analytics off at start and never throws later", async () => {
    const fake = fakeLibrary();
    const failing: AnalyticsLibrary = {
      ...fake.library,
      init: () => {
        throw new Error("cannot start");
      },
    };
    const client = new BrowserAnalytics({
      library: failing,
      localStorage: () => window.localStorage,
      sessionStorage: () => window.sessionStorage,
      location: () => window.location,
    });
    client.initialize("phc_test", "https://eu.i.posthog.com", "desktop", "1", "production");
    expect(client.isConfigured()).toBe(false);

    const started = createClient();
    started.library.optIn = () => {
      throw new Error("opt-in failed");
    };
    started.library.capture = () => {
      throw new Error("capture failed");
    };
    await expect(started.client.setConsent(true)).resolves.toBeUndefined();
    expect(() => started.client.capture("message_submitted")).not.toThrow();
    expect(started.client.getSnapshot()).toBe(true);
  });

  test("starting twice, or with an empty token, does not start the library again", () => {
    const { client, log } = createClient({ configure: false });
    client.initialize("", "https://eu.i.posthog.com", "desktop", "1", "production");
    client.initialize("phc_test", "", "desktop", "1", "production");
    expect(client.isConfigured()).toBe(false);
    client.initialize("phc_test", "https://eu.i.posthog.com", "desktop", "1", "production");
    client.initialize("phc_test", "https://eu.i.posthog.com", "desktop", "1", "production");
    expect(log.filter((call) => call === "init")).toHaveLength(1);
  });
});

describe("sending", () => {
  test.each([
    ["not started", false, true, 0],
    ["no choice", true, undefined, 0],
    ["refused", true, false, 0],
    ["accepted", true, true, 2],
  ] as const)("%s", async (_name, configure, choice, sent) => {
    const { client, state } = createClient({ configure });
    if (choice !== undefined) await client.setConsent(choice);
    client.capture("message_submitted", {});
    client.captureException(new Error("boom"));
    expect(state.captured).toHaveLength(sent);
  });
});

describe("signing in", () => {
  test("a refusal made signed out is written to an account without a choice", async () => {
    const { client } = createClient();
    await client.setConsent(false);
    const { account, port } = fakeAccount(null);
    await client.identify("user-1", port);
    expect(account.writes).toEqual([false]);
    expect(client.getSnapshot()).toBe(false);
    expect(stored(ANALYTICS_ACCOUNT_KEY)).toBe("user-1");
  });

  test("an acceptance made signed out is written to the account and identifies the user", async () => {
    const { client, log, state } = createClient();
    await client.setConsent(true);
    const { account, port } = fakeAccount(null);
    await client.identify("user-1", port);
    expect(account.writes).toEqual([true]);
    expect(client.getSnapshot()).toBe(true);
    expect(state.optedIn).toBe(true);
    expect(log).toContain("identify user-1");
  });

  test("the account's choice wins over the device's", async () => {
    window.localStorage.setItem(ANALYTICS_CHOICE_KEY, "false");
    const { client } = createClient();
    const { account, port } = fakeAccount(true);
    await client.identify("user-1", port);
    expect(account.writes).toEqual([]);
    expect(client.getSnapshot()).toBe(true);
  });

  test("on a device where another account was recorded, an account without a choice is asked", async () => {
    window.localStorage.setItem(ANALYTICS_CHOICE_KEY, "true");
    window.localStorage.setItem(ANALYTICS_ACCOUNT_KEY, "user-0");
    const { client, log } = createClient();
    expect(client.getSnapshot()).toBeNull();
    const { account, port } = fakeAccount(null);
    await client.identify("user-1", port);
    expect(account.writes).toEqual([]);
    expect(client.getSnapshot()).toBeUndefined();
    expect(log).not.toContain("identify user-1");
  });

  test("the library is opted out while the account's choice is read", async () => {
    window.localStorage.setItem(ANALYTICS_CHOICE_KEY, "true");
    const { client, state } = createClient();
    expect(state.optedIn).toBe(true);
    const read = deferred<boolean | null>();
    const pending = client.identify("user-1", { read: () => read.promise, write: async () => {} });
    expect(state.optedIn).toBe(false);
    read.resolve(true);
    await pending;
    expect(state.optedIn).toBe(true);
  });

  test.each([
    ["read", { read: true }],
    ["write", { write: true }],
  ])("a failed %s applies a refusal", async (_name, failures) => {
    window.localStorage.setItem(ANALYTICS_CHOICE_KEY, "true");
    const { client, state } = createClient();
    const { port } = fakeAccount(null, failures);
    await client.identify("user-1", port);
    expect(client.getSnapshot()).toBe(false);
    expect(state.optedIn).toBe(false);
  });

  test("signing out falls back to the device choice", async () => {
    window.localStorage.setItem(ANALYTICS_CHOICE_KEY, "false");
    const { client, state } = createClient();
    await client.identify("user-1", fakeAccount(true).port);
    expect(client.getSnapshot()).toBe(true);
    await client.identify(null);
    expect(client.getSnapshot()).toBe(false);
    expect(state.optedIn).toBe(false);
  });

  test("signing out while the account is read sends again under an unchanged device choice", async () => {
    window.localStorage.setItem(ANALYTICS_CHOICE_KEY, "true");
    const { client, state } = createClient();
    void client.identify("user-1", { read: () => new Promise(() => {}), write: async () => {} });
    expect(state.optedIn).toBe(false);
    await client.identify(null);
    expect(client.getSnapshot()).toBe(true);
    expect(state.optedIn).toBe(true);
  });

  test("a different user resets the library; the same user after a sign-out does not", async () => {
    const { client, log } = createClient();
    await client.identify("user-1", fakeAccount(true).port);
    await client.identify(null);
    log.length = 0;
    await client.identify("user-1", fakeAccount(true).port);
    expect(log).not.toContain("reset");
    log.length = 0;
    await client.identify("user-2", fakeAccount(true).port);
    expect(log.slice(0, 2)).toEqual(["reset", "register"]);
  });

  test("a stale identify leaves no trace", async () => {
    const { client } = createClient();
    const first = deferred<boolean | null>();
    const stale = client.identify("user-1", { read: () => first.promise, write: async () => {} });
    await client.identify("user-2", fakeAccount(false).port);
    first.resolve(true);
    await stale;
    expect(client.getSnapshot()).toBe(false);
    expect(stored(ANALYTICS_ACCOUNT_KEY)).toBe("user-2");
  });
});

describe("without a started library (a build without an analytics token)", () => {
  test("the account's choice is read and shown, and nothing reaches the library", async () => {
    const { client, log } = createClient({ configure: false });
    const { account, port } = fakeAccount(true);
    await client.identify("user-1", port);
    expect(account.reads).toBe(1);
    expect(client.getSnapshot()).toBe(true);
    expect(log).toEqual([]);
  });

  test.each([
    ["kept", true],
    ["emptied", false],
  ])("a choice made signed in holds after a restart with the local store %s", async (_name, keepStore) => {
    const { account, port } = fakeAccount(null);
    const before = createClient({ configure: false }).client;
    await before.identify("user-1", port);
    await before.setConsent(true);
    expect(account.enabled).toBe(true);

    if (!keepStore) window.localStorage.clear();
    const after = createClient({ configure: false }).client;
    await after.identify("user-1", port);
    expect(after.getSnapshot()).toBe(true);
  });
});

describe("choosing", () => {
  test("a refusal applies at once; when its write fails the opt-out stays pending and is written first next time", async () => {
    const { client, state } = createClient();
    const { account, port } = fakeAccount(true);
    await client.identify("user-1", port);
    expect(state.optedIn).toBe(true);

    account.failures.write = true;
    await expect(client.setConsent(false)).rejects.toThrow("write failed");
    expect(client.getSnapshot()).toBe(false);
    expect(state.optedIn).toBe(false);
    expect(stored(ANALYTICS_CHOICE_KEY)).toBe("false");
    expect(stored(analyticsPendingKey("user-1"))).toBe("false");

    account.failures.write = false;
    account.reads = 0;
    await client.identify("user-1", port);
    expect(account.writes.at(-1)).toBe(false);
    expect(account.reads).toBe(0);
    expect(account.enabled).toBe(false);
    expect(stored(analyticsPendingKey("user-1"))).toBeNull();
    expect(client.getSnapshot()).toBe(false);
  });

  test("an acceptance applies only once the account has it", async () => {
    const { client, state } = createClient();
    const write = deferred<void>();
    await client.identify("user-1", { read: async () => null, write: () => write.promise });
    const saving = client.setConsent(true);
    await Promise.resolve();
    expect(client.getSnapshot()).toBeUndefined();
    expect(state.optedIn).toBe(false);
    expect(stored(ANALYTICS_CHOICE_KEY)).toBeNull();
    write.resolve();
    await saving;
    expect(client.getSnapshot()).toBe(true);
    expect(state.optedIn).toBe(true);
    expect(stored(ANALYTICS_CHOICE_KEY)).toBe("true");
  });

  test("a failed acceptance leaves the choice as it was", async () => {
    const { client } = createClient();
    await client.identify("user-1", fakeAccount(null, { write: true }).port);
    await expect(client.setConsent(true)).rejects.toThrow();
    expect(client.getSnapshot()).toBeUndefined();
    expect(stored(ANALYTICS_CHOICE_KEY)).toBeNull();
  });

  test("an overtaken choice leaves no trace", async () => {
    const { client } = createClient();
    const writes: Array<ReturnType<typeof deferred<void>>> = [];
    await client.identify("user-1", {
      read: async () => null,
      write: () => {
        const write = deferred<void>();
        writes.push(write);
        return write.promise;
      },
    });
    const accepting = client.setConsent(true);
    const refusing = client.setConsent(false);
    writes[1]?.resolve();
    await refusing;
    writes[0]?.resolve();
    await accepting;
    expect(client.getSnapshot()).toBe(false);
    expect(stored(ANALYTICS_CHOICE_KEY)).toBe("false");
  });

  test("signed out, the choice is kept on the device and storage failures are ignored", async () => {
    const { client } = createClient();
    await client.setConsent(true);
    expect(stored(ANALYTICS_CHOICE_KEY)).toBe("true");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    await client.setConsent(false);
    expect(client.getSnapshot()).toBe(false);
  });

  test("showing the choice again notifies, and a choice ends it", async () => {
    const { client } = createClient();
    const listener = vi.fn();
    client.subscribe(listener);
    client.openChoice();
    expect(client.getChoosing()).toBe(true);
    expect(listener).toHaveBeenCalledTimes(1);
    await client.setConsent(true);
    expect(client.getChoosing()).toBe(false);
  });
});

describe("the platform runtime's operations", () => {
  test.each([
    ["an account record", { enabled: true }, true],
    ["an account without a choice", { enabled: null }, undefined],
    ["an answer that is no record", "yes", false],
  ])("read %s", async (_name, record, expected) => {
    const { client } = createClient({ configure: false });
    const runtime = runtimeAnalyticsFor(client);
    runtime.startAnalytics({
      token: "phc_test",
      host: "https://eu.i.posthog.com",
      platform: "desktop",
      releaseVersion: "1",
      environment: "production",
    });
    const written: boolean[] = [];
    runtime.identifyAnalytics({
      userId: "user-1",
      readConsent: async () => record,
      writeConsent: async (enabled) => written.push(enabled),
    });
    // The runtime does not wait; the account's answer settles within the next task.
    await new Promise((done) => setTimeout(done, 0));
    expect(client.getSnapshot()).toBe(expected);
    expect(written).toEqual([]);
  });
});
