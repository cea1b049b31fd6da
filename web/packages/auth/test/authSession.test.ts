// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AuthSession, AuthSessionError, type AuthPhase, type SessionStorageLike } from "../src";
import {
  approvedTokenHash,
  memoryStorage,
  platformAccepts,
  startPlatform,
  storedRefreshToken,
  type MemoryStorage,
  type Platform,
} from "./platform";

let platform: Platform;
beforeAll(async () => {
  platform = await startPlatform();
}, 30_000);
afterAll(() => platform?.dispose());

const hexOf = (text: string) => Buffer.from(text, "latin1").toString("hex");

function session(storage: SessionStorageLike = memoryStorage()) {
  return new AuthSession({ url: platform.url, publishableKey: platform.key, storage });
}

/** Every phase the session publishes, in order. */
function phases(auth: AuthSession): AuthPhase[] {
  const seen: AuthPhase[] = [];
  auth.subscribe(() => seen.push(auth.getSnapshot().phase));
  return seen;
}

async function signedInSession(email: string, storage: MemoryStorage = memoryStorage()) {
  const auth = session(storage);
  await auth.initialize();
  await auth.verifyOneTimeToken(await approvedTokenHash(platform, email));
  return { auth, storage };
}

describe("construction", () => {
  const storage = memoryStorage();
  const long = (hostLength: number) => `https://${"a".repeat(hostLength - 3)}.co`;

  it.each([
    ["a blank key", "https://auth.example.com", " ", "Supabase publishable key is required."],
    [
      "plain HTTP off loopback",
      "http://auth.example.com",
      "k",
      "Supabase requires HTTPS or a loopback development address.",
    ],
    ["another scheme", "ftp://127.0.0.1", "k", "Supabase requires HTTPS or a loopback development address."],
    ["no address", "auth.example.com", "k", "Supabase requires HTTPS or a loopback development address."],
    ["a path", "https://auth.example.com/auth/v1", "k", "Supabase authentication requires a service origin."],
    ["a query", "https://auth.example.com/?x=1", "k", "Supabase authentication requires a service origin."],
    ["an empty fragment", "https://auth.example.com/#", "k", "Supabase authentication requires a service origin."],
    ["credentials", "https://user:pw@auth.example.com", "k", "Supabase authentication requires a service origin."],
    [
      "an origin one character too long",
      long(39),
      "k",
      "Authentication service origin exceeds the secure storage key limit.",
    ],
  ])("refuses %s", (_case, url, publishableKey, message) => {
    expect(() => new AuthSession({ url, publishableKey, storage })).toThrow(message);
  });

  it.each([
    ["HTTPS", "https://auth.example.com/"],
    ["localhost", "http://localhost:54321"],
    ["IPv4 loopback", "http://127.0.0.1:9"],
    ["IPv6 loopback", "http://[::1]:9"],
    ["the longest origin that fits the key limit", long(38)],
  ])("accepts %s", (_case, url) => {
    const auth = new AuthSession({ url, publishableKey: "k", storage });
    expect(auth.getSnapshot()).toEqual({ phase: "initializing", user: null, error: null });
    auth.dispose();
  });
});

describe("browser sign-in completion and the account", () => {
  it("starts signed out, verifies the one-time token and keeps the session under the origin's key", async () => {
    const storage = memoryStorage();
    const auth = session(storage);
    await auth.initialize();
    expect(auth.getSnapshot()).toEqual({ phase: "signedOut", user: null, error: null });
    await expect(auth.getAccessToken(false)).rejects.toMatchObject({
      key: "client.auth.session.signInRequired",
      message: "Sign in to connect to your agent.",
    });

    await auth.verifyOneTimeToken(await approvedTokenHash(platform, "first@example.com"));
    const snapshot = auth.getSnapshot();
    expect(snapshot).toMatchObject({ phase: "signedIn", user: { email: "first@example.com" }, error: null });
    expect(snapshot.user?.id).toEqual(expect.any(String));

    const key = `orvanel.auth.session-${hexOf(new URL(platform.url).origin)}`;
    expect([...storage.items.keys()]).toEqual([key]);
    expect(await platformAccepts(platform, await auth.getAccessToken(false))).toBe(true);
    expect(auth.hasAppleIdentity()).toBe(false);
    auth.dispose();
  });

  it("a forced token request renews the access token", async () => {
    const { auth, storage } = await signedInSession("force@example.com");
    const key = [...storage.items.keys()][0]!;
    const refreshBefore = storedRefreshToken(storage, key);
    const after = await auth.getAccessToken(true);
    // Compared as a flag so that a failure never prints a token.
    expect(storedRefreshToken(storage, key) === refreshBefore).toBe(false);
    expect(await platformAccepts(platform, after)).toBe(true);
    auth.dispose();
  });

  it("changes the language, the address and the password, and signs in with the new password", async () => {
    const { auth } = await signedInSession("change@example.com");
    const id = auth.getSnapshot().user?.id;

    await auth.changeLanguage("es");
    await auth.changeEmail(" changed@example.com ", "http://127.0.0.1/auth/callback?next=%2Fconfig%2Faccount");
    expect(auth.getSnapshot().user).toEqual({ id, email: "changed@example.com" });
    await auth.changePassword("correct horse battery");

    const user = await fetch(`${platform.url}/auth/v1/user`, {
      headers: { apikey: platform.key, Authorization: `Bearer ${await auth.getAccessToken(false)}` },
    }).then((response) => response.json());
    expect(user.user_metadata.language).toBe("es");

    const other = session();
    await other.initialize();
    await other.signIn(" changed@example.com ", "correct horse battery");
    expect(other.getSnapshot().user).toEqual({ id, email: "changed@example.com" });
    await expect(session().signIn("changed@example.com", "wrong password")).rejects.toMatchObject({
      code: "invalid_credentials",
    });
    auth.dispose();
    other.dispose();
  });

  it("signs out on this device only, or ends the other devices' sessions", async () => {
    const first = await signedInSession("devices@example.com");
    const second = await signedInSession("devices@example.com");
    const third = await signedInSession("devices@example.com");
    const firstToken = await first.auth.getAccessToken(false);
    const thirdToken = await third.auth.getAccessToken(false);

    await second.auth.signOut();
    expect(second.auth.getSnapshot()).toEqual({ phase: "signedOut", user: null, error: null });
    expect(second.storage.items.size).toBe(0);
    expect(await platformAccepts(platform, firstToken)).toBe(true);

    await first.auth.signOutOtherDevices();
    expect(first.auth.getSnapshot().phase).toBe("signedIn");
    expect(await platformAccepts(platform, firstToken)).toBe(true);
    expect(await platformAccepts(platform, thirdToken)).toBe(false);
    for (const { auth } of [first, second, third]) auth.dispose();
  });

  it.each([
    [
      "a blank token hash",
      (auth: AuthSession) => auth.verifyOneTimeToken("  "),
      "An authentication token hash is required.",
    ],
    [
      "a blank address",
      (auth: AuthSession) => auth.changeEmail(" ", "https://x.test/"),
      "An email address is required.",
    ],
    ["an empty password", (auth: AuthSession) => auth.changePassword(""), "A password is required."],
    [
      "a blank sign-up code",
      (auth: AuthSession) => auth.verifySignupCode("a@b.c", " "),
      "A confirmation code is required.",
    ],
  ])("refuses %s", async (_case, call, message) => {
    const { auth } = await signedInSession("blank@example.com");
    await expect(call(auth)).rejects.toThrow(message);
    expect(auth.getSnapshot().phase).toBe("signedIn");
    auth.dispose();
  });

  it("passes the service's refusal of a spent token hash through and stays signed out", async () => {
    const auth = session();
    await auth.initialize();
    const hash = await approvedTokenHash(platform, "spent@example.com");
    await session().verifyOneTimeToken(hash);
    await expect(auth.verifyOneTimeToken(hash)).rejects.toMatchObject({ code: "otp_expired" });
    expect(auth.getSnapshot().phase).toBe("signedOut");
    auth.dispose();
  });
});

describe("restoring the session", () => {
  it("shows the saved user at once and keeps the account's identities", async () => {
    const { auth, storage } = await signedInSession("restore@example.com");
    const user = auth.getSnapshot().user;
    auth.dispose();

    // The saved user carries an Apple identity: the restored session must report it.
    const key = [...storage.items.keys()][0]!;
    const saved = JSON.parse(storage.items.get(key)!);
    saved.user.identities.push({ ...saved.user.identities[0], provider: "apple" });
    storage.items.set(key, JSON.stringify(saved));

    const restored = session(storage);
    const seen = phases(restored);
    await restored.initialize();
    expect(seen).toEqual(["signedIn"]);
    expect(restored.getSnapshot().user).toEqual(user);
    expect(restored.hasAppleIdentity()).toBe(true);
    expect(restored.initialize()).toBe(restored.initialize());
    restored.dispose();
  });

  it.each([
    ["an unreadable item", "{not json", true],
    ["a session the service no longer knows", null, false],
  ])("ends signed out from %s", async (_case, item, kept) => {
    const { auth, storage } = await signedInSession("stale@example.com");
    const key = [...storage.items.keys()][0]!;
    if (item === null) {
      // Expire the saved access token so that the restore has to renew it with a refresh token that was signed out.
      const saved = JSON.parse(storage.items.get(key)!);
      await auth.signOut();
      storage.items.set(key, JSON.stringify({ ...saved, expires_at: Math.floor(Date.now() / 1000) - 10 }));
    } else {
      storage.items.set(key, item);
    }
    auth.dispose();

    const restored = session(storage);
    await restored.initialize();
    expect(restored.getSnapshot()).toEqual({ phase: "signedOut", user: null, error: null });
    expect(storage.items.has(key)).toBe(kept);
    restored.dispose();
  });

  it("never lets a slow restore publish the saved user over a newer sign-out", async () => {
    const { auth, storage } = await signedInSession("slow@example.com");
    auth.dispose();

    // The first read (the restore's own) answers only when released.
    let release!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    let reads = 0;
    const slow: SessionStorageLike = {
      getItem: async (key) => {
        const value = storage.items.get(key) ?? null;
        if (reads++ === 0) await released;
        return value;
      },
      setItem: storage.setItem,
      removeItem: storage.removeItem,
    };

    const restored = session(slow);
    const seen = phases(restored);
    const restoring = restored.initialize();
    await restored.signOut();
    release();
    await restoring;
    expect(seen).toEqual(["signedOut"]);
    restored.dispose();
  });
});

describe("protected storage", () => {
  class KeychainError extends Error {
    name = "SessionStorageError";
  }
  const failingRead = (failure: unknown): SessionStorageLike => ({
    getItem: () => Promise.reject(failure),
    setItem: async () => undefined,
    removeItem: async () => undefined,
  });

  it.each([
    [
      "an Error, kept as it is",
      new KeychainError("Secure session storage is unavailable."),
      "Secure session storage is unavailable.",
    ],
    ["anything else", "denied", "Secure storage is unavailable."],
  ])("a failed first read is final: %s", async (_case, failure, message) => {
    const auth = session(failingRead(failure));
    const failed = await auth.initialize().then(
      () => null,
      (error: unknown) => error,
    );
    expect(failed).toBeInstanceOf(Error);
    expect(failed).toMatchObject({ name: "SessionStorageError", message });
    if (failure instanceof Error) expect(failed).toBe(failure);
    expect(auth.getSnapshot()).toEqual({ phase: "error", user: null, error: message });

    await expect(auth.getAccessToken(false)).rejects.toBe(failed);
    await expect(auth.verifyOneTimeToken(await approvedTokenHash(platform, "keychain@example.com"))).rejects.toBe(
      failed,
    );
    await expect(auth.signOut()).rejects.toBe(failed);
    expect(auth.getSnapshot().phase).toBe("error");
    auth.dispose();
  });

  it("a failed write turns the session into the error phase and fails the sign-in", async () => {
    const failure = new KeychainError("Secure session storage is unavailable.");
    const storage = memoryStorage();
    const auth = session({ ...storage, setItem: () => Promise.reject(failure) });
    await auth.initialize();
    await expect(auth.verifyOneTimeToken(await approvedTokenHash(platform, "write@example.com"))).rejects.toBe(failure);
    expect(auth.getSnapshot()).toEqual({ phase: "error", user: null, error: failure.message });
    await expect(auth.getAccessToken(false)).rejects.toBe(failure);
    auth.dispose();
  });
});

describe("disposal", () => {
  it("fails every later operation and publishes nothing more", async () => {
    const { auth } = await signedInSession("dispose@example.com");
    const seen = phases(auth);
    auth.dispose();
    const calls: Array<() => Promise<unknown>> = [
      () => auth.getAccessToken(false),
      () => auth.verifyOneTimeToken("hash"),
      () => auth.signOut(),
      () => auth.signOutOtherDevices(),
      () => auth.changeEmail("a@b.c", "https://x.test/"),
      () => auth.changePassword("secret!"),
      () => auth.changeLanguage("es"),
      () => auth.signIn("a@b.c", "secret!"),
    ];
    for (const call of calls) await expect(call()).rejects.toThrow("The authentication session is disposed.");
    const fresh = session();
    fresh.dispose();
    await expect(fresh.initialize()).rejects.toThrow("The authentication session is disposed.");
    expect(seen).toEqual([]);
    expect(auth.getSnapshot().phase).toBe("signedIn");
    expect(auth.hasAppleIdentity()).toBe(false);
  });

  it("keeps catalogue keys on its own failures", () => {
    const error = new AuthSessionError("client.auth.session.refreshFailed");
    expect(error).toMatchObject({
      key: "client.auth.session.refreshFailed",
      message: "Unable to refresh the session.",
    });
  });
});
