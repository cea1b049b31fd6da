import {
  GoTrueClient,
  isAuthRetryableFetchError,
  isAuthSessionMissingError,
  type AuthChangeEvent,
  type Session,
  type User,
} from "@supabase/auth-js";
import { localization } from "@lumaro/localization";
import {
  AuthSessionError,
  AuthUnavailableError,
  CODE_REQUIRED,
  DISPOSED_MESSAGE,
  EMAIL_REQUIRED,
  NO_SESSION_MESSAGE,
  PASSWORD_REQUIRED,
  SessionStorageError,
  TOKEN_HASH_REQUIRED,
  AUTH_MESSAGES,
} from "./errors";
import { limitFetch } from "./limitedFetch";

export interface SessionStorageLike {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

export interface AuthSessionOptions {
  url: string;
  publishableKey: string;
  storage: SessionStorageLike;
  fetch?: typeof fetch;
}

export type AuthPhase = "initializing" | "signedIn" | "signedOut" | "error";

export interface AuthUser {
  id: string;
  email?: string;
}

export interface AuthSnapshot {
  phase: AuthPhase;
  user: AuthUser | null;
  error: string | null;
}

/** An identity token from Sign in with Apple, with the name the user chose to share. */
export interface AppleIdentity {
  idToken: string;
  nonce: string;
  fullName?: string;
  givenName?: string;
  familyName?: string;
}

export type SignUpOutcome = "confirmEmail" | "signedIn";

export const STORAGE_KEY_PREFIX = "orvanel.auth.session-";
/** Suffix of the companion item the client library may keep beside the session. */
export const CODE_VERIFIER_SUFFIX = "-code-verifier";
/** Longest key the secure session store accepts. */
export const MAX_STORAGE_KEY_LENGTH = 128;

const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);

/** The service origin from the configured address, or the reason it is refused. */
function serviceOrigin(address: string): string {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    throw new Error("Supabase requires HTTPS or a loopback development address.");
  }
  const secure = url.protocol === "https:";
  const loopback = url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname);
  if (!secure && !loopback) throw new Error("Supabase requires HTTPS or a loopback development address.");
  // The whole address must be the origin alone: no credentials, path, query or fragment (even empty ones).
  if (url.href !== `${url.origin}/`) throw new Error("Supabase authentication requires a service origin.");
  return url.origin;
}

/** The secure-store key of the session: the prefix and the origin's character codes in hexadecimal. */
export function sessionStorageKey(origin: string): string {
  let hex = "";
  for (let index = 0; index < origin.length; index += 1) {
    hex += origin.charCodeAt(index).toString(16).padStart(2, "0");
  }
  return STORAGE_KEY_PREFIX + hex;
}

/** The user recorded in a stored session, when the item has the expected shape. */
function savedUser(item: string | null): AuthUser | null {
  if (item === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(item);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const { refresh_token: refreshToken, user } = value as { refresh_token?: unknown; user?: unknown };
  if (typeof refreshToken !== "string" || typeof user !== "object" || user === null) return null;
  const { id, email } = user as { id?: unknown; email?: unknown };
  if (typeof id !== "string") return null;
  return typeof email === "string" ? { id, email } : { id };
}

function publicUser(user: User): AuthUser {
  return typeof user.email === "string" ? { id: user.id, email: user.email } : { id: user.id };
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}

function sameSnapshot(a: AuthSnapshot, b: AuthSnapshot): boolean {
  return (
    a.phase === b.phase &&
    a.error === b.error &&
    a.user?.id === b.user?.id &&
    a.user?.email === b.user?.email &&
    (a.user === null) === (b.user === null)
  );
}

const INITIAL_SNAPSHOT: AuthSnapshot = Object.freeze({ phase: "initializing", user: null, error: null });

/**
 * Owns the user's session with the authentication service: keeps it in the
 * secure session store, publishes its state, hands out access tokens and lets
 * the library renew them only while the application is in use.
 */
export class AuthSession {
  private readonly client: GoTrueClient;
  private readonly storage: SessionStorageLike;
  private readonly storageKey: string;
  private readonly listeners = new Set<() => void>();
  private snapshot: AuthSnapshot = INITIAL_SNAPSHOT;
  /** Raised by every sign-in, sign-out and library session change; guards slower publications. */
  private revision = 0;
  private storageError: Error | null = null;
  private disposed = false;
  private hydrated = false;
  private active = false;
  private activity: Promise<void> = Promise.resolve();
  private restoring: Promise<void> | null = null;
  private unsubscribeLibrary: (() => void) | null = null;
  private user: User | null = null;

  constructor(options: AuthSessionOptions) {
    if (typeof options.publishableKey !== "string" || options.publishableKey.trim() === "") {
      throw new Error("Supabase publishable key is required.");
    }
    const origin = serviceOrigin(options.url);
    this.storageKey = sessionStorageKey(origin);
    if (this.storageKey.length + CODE_VERIFIER_SUFFIX.length > MAX_STORAGE_KEY_LENGTH) {
      throw new Error("Authentication service origin exceeds the secure storage key limit.");
    }
    const given = options.storage;
    this.storage = {
      getItem: (key) => this.readItem(given, key),
      setItem: (key, value) => this.writeItem(() => given.setItem(key, value), true),
      removeItem: (key) => this.writeItem(() => given.removeItem(key), false),
    };
    const baseFetch: typeof fetch = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
    this.client = new GoTrueClient({
      url: `${origin}/auth/v1`,
      headers: { apikey: options.publishableKey },
      storageKey: this.storageKey,
      storage: this.storage,
      persistSession: true,
      autoRefreshToken: false,
      detectSessionInUrl: false,
      // The session is restored by initialize(), not as a side effect of construction.
      skipAutoInitialize: true,
      fetch: limitFetch(baseFetch),
    });
  }

  // State publication

  getSnapshot = (): AuthSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    if (this.disposed) return () => undefined;
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  private publish(next: AuthSnapshot): void {
    if (this.disposed || sameSnapshot(this.snapshot, next)) return;
    this.snapshot = Object.freeze({ ...next, user: next.user ? Object.freeze({ ...next.user }) : null });
    for (const listener of [...this.listeners]) listener();
  }

  private publishSession(session: Session | null): void {
    this.user = session?.user ?? null;
    this.publish(
      session
        ? { phase: "signedIn", user: publicUser(session.user), error: null }
        : { phase: "signedOut", user: null, error: null },
    );
  }

  /** A sign-in or sign-out made by this object: newer than any restore still running. */
  private signedIn(session: Session): void {
    this.revision += 1;
    this.publishSession(session);
  }

  // Protected storage

  private async readItem(given: SessionStorageLike, key: string): Promise<string | null> {
    if (this.storageError) throw this.storageError;
    try {
      return await given.getItem(key);
    } catch (error) {
      this.recordStorageFailure(error);
      return null;
    }
  }

  private async writeItem(write: () => Promise<void>, isWrite: boolean): Promise<void> {
    if (isWrite && this.disposed) throw new Error(DISPOSED_MESSAGE);
    if (this.storageError) throw this.storageError;
    try {
      await write();
    } catch (error) {
      throw this.recordStorageFailure(error);
    }
  }

  private recordStorageFailure(error: unknown): Error {
    if (!this.storageError) {
      this.storageError = error instanceof Error ? error : new SessionStorageError();
      this.publish({
        phase: "error",
        user: null,
        error: messageOf(this.storageError, AUTH_MESSAGES["client.auth.session.loadFailed"]),
      });
    }
    return this.storageError;
  }

  /** Throws when the object can no longer be used: disposed, or its storage failed. */
  private assertUsable(): void {
    if (this.disposed) throw new Error(DISPOSED_MESSAGE);
    if (this.storageError) throw this.storageError;
  }

  // Restoring the session

  initialize(): Promise<void> {
    if (!this.restoring) this.restoring = this.restore();
    return this.restoring;
  }

  private async restore(): Promise<void> {
    this.assertUsable();
    const revision = this.revision;
    try {
      const saved = savedUser(await this.storage.getItem(this.storageKey));
      if (this.storageError) throw this.storageError;
      if (this.disposed) return;

      const { data } = this.client.onAuthStateChange((event, session) => this.onLibraryChange(event, session));
      this.unsubscribeLibrary = () => data.subscription.unsubscribe();

      // Show the saved user at once; the service may take a while to answer (or not answer at all).
      if (saved && revision === this.revision) this.publish({ phase: "signedIn", user: saved, error: null });

      const answer = await this.client.getSession();
      if (this.storageError) throw this.storageError;
      if (this.disposed) return;
      this.hydrated = true;
      if (revision === this.revision && !isAuthRetryableFetchError(answer.error)) {
        this.publishSession(answer.error ? null : answer.data.session);
      }
      await this.applyActivity();
    } catch (error) {
      const failure = this.storageError ?? error;
      // A restore cut short by disposal ends quietly.
      if (this.disposed && !this.storageError) return;
      if (revision === this.revision) {
        this.publish({
          phase: "error",
          user: null,
          error: messageOf(failure, AUTH_MESSAGES["client.auth.session.loadFailed"]),
        });
      }
      throw failure;
    }
  }

  private onLibraryChange(event: AuthChangeEvent, session: Session | null): void {
    if (event === "INITIAL_SESSION" || this.disposed || this.storageError) return;
    this.revision += 1;
    this.publishSession(session);
  }

  // Refresh pacing

  setActive(active: boolean): void {
    if (this.disposed) return;
    this.active = active;
    if (this.hydrated) void this.applyActivity();
  }

  /** Starts or stops the library's automatic refresh, one change after another; never rejects. */
  private applyActivity(): Promise<void> {
    const next = this.activity.then(async () => {
      try {
        if (this.disposed || !this.active) {
          await this.client.stopAutoRefresh();
          return;
        }
        await this.client.startAutoRefresh();
        if (this.disposed || !this.active) await this.client.stopAutoRefresh();
      } catch (error) {
        this.publish({ ...this.snapshot, error: messageOf(error, AUTH_MESSAGES["client.auth.session.refreshFailed"]) });
      }
    });
    this.activity = next;
    return next;
  }

  // Access tokens

  async getAccessToken(forceRefresh: boolean): Promise<string> {
    this.assertUsable();
    const { data, error } = forceRefresh ? await this.client.refreshSession() : await this.client.getSession();
    this.assertUsable();
    if (error) {
      if (isAuthRetryableFetchError(error)) throw new AuthUnavailableError();
      if (isAuthSessionMissingError(error)) throw new AuthSessionError("client.auth.session.signInRequired");
      throw error;
    }
    if (!data.session) throw new AuthSessionError("client.auth.session.signInRequired");
    return data.session.access_token;
  }

  // Completing the browser sign-in

  async verifyOneTimeToken(tokenHash: string): Promise<void> {
    if (typeof tokenHash !== "string" || tokenHash.trim() === "") throw new Error(TOKEN_HASH_REQUIRED);
    this.assertUsable();
    const { data, error } = await this.client.verifyOtp({ token_hash: tokenHash, type: "email" });
    this.assertUsable();
    if (error) throw error;
    this.signedIn(requireSession(data.session));
  }

  // Other account operations

  async signOut(): Promise<void> {
    this.assertUsable();
    const { error } = await this.client.signOut({ scope: "local" });
    this.assertUsable();
    if (error) throw error;
    this.revision += 1;
    this.publishSession(null);
  }

  async signOutOtherDevices(): Promise<void> {
    this.assertUsable();
    const { error } = await this.client.signOut({ scope: "others" });
    this.assertUsable();
    if (error) throw error;
  }

  async changeEmail(email: string, redirectTo: string): Promise<void> {
    if (typeof email !== "string" || email.trim() === "") throw new Error(EMAIL_REQUIRED);
    await this.updateUser({ email: email.trim() }, redirectTo);
  }

  async changePassword(password: string): Promise<void> {
    if (typeof password !== "string" || password === "") throw new Error(PASSWORD_REQUIRED);
    await this.updateUser({ password });
  }

  async changeLanguage(language: string): Promise<void> {
    await this.updateUser({ data: { language } });
  }

  private async updateUser(attributes: { email?: string; password?: string; data?: object }, redirectTo?: string) {
    this.assertUsable();
    const { data, error } = await this.client.updateUser(
      attributes,
      redirectTo === undefined ? {} : { emailRedirectTo: redirectTo },
    );
    this.assertUsable();
    if (error) throw error;
    if (data.user) this.user = data.user;
  }

  hasAppleIdentity(): boolean {
    if (this.disposed) return false;
    return this.user?.identities?.some((identity) => identity.provider === "apple") ?? false;
  }

  // Direct sign-in operations (not used by the desktop's browser flow)

  async signIn(email: string, password: string, captchaToken?: string): Promise<void> {
    this.assertUsable();
    const { data, error } = await this.client.signInWithPassword({
      email: email.trim(),
      password,
      options: captchaToken ? { captchaToken } : undefined,
    });
    this.assertUsable();
    if (error) throw error;
    this.signedIn(requireSession(data.session));
  }

  async signUp(email: string, password: string, captchaToken?: string): Promise<SignUpOutcome> {
    this.assertUsable();
    const { data, error } = await this.client.signUp({
      email: email.trim(),
      password,
      options: { captchaToken, data: { language: localization.locale } },
    });
    this.assertUsable();
    if (error) throw error;
    if (!data.session) return "confirmEmail";
    this.signedIn(data.session);
    return "signedIn";
  }

  async resendSignup(email: string, captchaToken?: string): Promise<void> {
    this.assertUsable();
    const { error } = await this.client.resend({ type: "signup", email: email.trim(), options: { captchaToken } });
    this.assertUsable();
    if (error) throw error;
  }

  async verifySignupCode(email: string, code: string): Promise<void> {
    if (typeof code !== "string" || code.trim() === "") throw new Error(CODE_REQUIRED);
    this.assertUsable();
    const { data, error } = await this.client.verifyOtp({ email: email.trim(), token: code.trim(), type: "signup" });
    this.assertUsable();
    if (error) throw error;
    this.signedIn(requireSession(data.session));
  }

  async signInWithApple(identity: AppleIdentity): Promise<void> {
    this.assertUsable();
    const { data, error } = await this.client.signInWithIdToken({
      provider: "apple",
      token: identity.idToken,
      nonce: identity.nonce,
    });
    this.assertUsable();
    if (error) throw error;
    const session = requireSession(data.session);
    this.signedIn(session);

    const profile: Record<string, string> = {};
    if (identity.fullName) profile.full_name = identity.fullName;
    if (identity.givenName) profile.given_name = identity.givenName;
    if (identity.familyName) profile.family_name = identity.familyName;
    if (typeof session.user.user_metadata?.language !== "string") profile.language = localization.locale;
    if (Object.keys(profile).length > 0) await this.updateUser({ data: profile });
  }

  // Lifecycle

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.listeners.clear();
    this.unsubscribeLibrary?.();
    this.unsubscribeLibrary = null;
    void this.applyActivity().then(() => this.client.dispose());
  }
}

function requireSession(session: Session | null | undefined): Session {
  if (!session) throw new Error(NO_SESSION_MESSAGE);
  return session;
}
