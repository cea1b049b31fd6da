/**
 * The browser sign-in: a proof-keyed sign-in request at the platform, approved by the user in the
 * system browser, picked up by polling the platform (woken early by the app's callback address),
 * and completed by verifying the one-time token with the authentication service.
 */
import {
  PlatformError,
  WireError,
  type CallOptions,
  type DesktopAuthExchange,
  type DesktopAuthRequest,
} from "@lumaro/client";
import { t } from "@lumaro/localization";

export const SIGN_IN_LIMIT_MS = 300_000;
export const POLL_INTERVAL_MS = 2_000;
export const MAX_RETRY_DELAY_MS = 10_000;
export const SIGN_IN_PATH = "/desktop/sign-in";
export const CALLBACK_ROUTE = "desktop-auth";

export type BrowserSignInPhase = "idle" | "starting" | "waiting" | "verifying" | "complete" | "error";

export interface BrowserSignInSnapshot {
  readonly phase: BrowserSignInPhase;
  readonly error: string | null;
  /** The request's verification code while waiting, else null. */
  readonly code: string | null;
}

/** What the flow needs of the platform client. */
export interface SignInClient {
  getClientConfiguration(options?: CallOptions): Promise<{ readonly dashboard_url: string }>;
  createDesktopAuthRequest(challenge: string, state: string, options?: CallOptions): Promise<DesktopAuthRequest>;
  exchangeDesktopAuthRequest(requestId: string, verifier: string, options?: CallOptions): Promise<DesktopAuthExchange>;
}

/** What the flow needs of the sign-in session. */
export interface SignInAuth {
  verifyOneTimeToken(tokenHash: string): Promise<void>;
}

export interface BrowserSignInPorts {
  readonly client: SignInClient;
  readonly auth: SignInAuth;
  openExternal(url: string): Promise<void>;
  /** Registers the pending request with the shell, so its callback address is let through. */
  bind(requestId: string, state: string): Promise<void>;
  /** Withdraws the registration. */
  clear(requestId: string): Promise<void>;
  /** Subscribes to the shell's sign-in callback event; resolves to the function that ends it. */
  listen(callback: (payload: unknown) => void): Promise<() => void>;
}

interface Pending {
  readonly request: DesktopAuthRequest;
  readonly state: string;
  readonly expires: number;
}

interface Attempt {
  readonly controller: AbortController;
  pending: Pending | null;
  browserError: string | null;
  wake: (() => void) | null;
  /** A callback came while no wait ran (an exchange was under way): the next wait is skipped. */
  woken: boolean;
  unlisten: (() => void) | null;
}

const IDLE: BrowserSignInSnapshot = Object.freeze({ phase: "idle", error: null, code: null });
const BUSY: ReadonlySet<BrowserSignInPhase> = new Set(["starting", "waiting", "verifying"]);

/** A failure whose message is already the one to show. */
class SignInFailure extends Error {}

const expired = () => new SignInFailure(t("desktop.signIn.expired"));

/** Base64url without padding (RFC 4648 §5). */
export function base64url(bytes: Uint8Array): string {
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function randomValue(): string {
  return base64url(crypto.getRandomValues(new Uint8Array(32)));
}

/** A fresh verifier and state, and the verifier's S256 challenge (RFC 7636). */
export async function createProof(): Promise<{ verifier: string; state: string; challenge: string }> {
  const verifier = randomValue();
  const state = randomValue();
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(verifier));
  return { verifier, state, challenge: base64url(new Uint8Array(digest)) };
}

/** The only address the platform may hand over for a request: the dashboard's sign-in page for it. */
export function expectedAuthorizeUrl(dashboardUrl: string, requestId: string): string {
  const url = new URL(SIGN_IN_PATH, dashboardUrl);
  url.searchParams.set("request", requestId);
  return url.href;
}

function sameUrl(actual: string, expected: string): boolean {
  try {
    return new URL(actual).href === expected;
  } catch {
    return false;
  }
}

/** Network failures, rate limiting and server errors are worth another try; the rest end the attempt. */
function retryable(error: unknown): boolean {
  if (error instanceof WireError) return false;
  if (error instanceof PlatformError) return error.status === 429 || error.status >= 500;
  return true;
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}

export class BrowserSignIn {
  private snapshot: BrowserSignInSnapshot = IDLE;
  private readonly listeners = new Set<() => void>();
  private attempt: Attempt | null = null;
  private disposed = false;

  constructor(private readonly ports: BrowserSignInPorts) {}

  getSnapshot = (): BrowserSignInSnapshot => this.snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  /** Runs one sign-in attempt to its end; the promise never rejects. */
  async start(): Promise<void> {
    if (this.disposed || BUSY.has(this.snapshot.phase)) return;
    this.release();
    const attempt: Attempt = {
      controller: new AbortController(),
      pending: null,
      browserError: null,
      wake: null,
      woken: false,
      unlisten: null,
    };
    this.attempt = attempt;
    this.publish("starting");
    const startedAt = Date.now();
    const timer = setTimeout(() => {
      if (this.isCurrent(attempt) && this.snapshot.phase !== "verifying") this.fail(expired());
    }, SIGN_IN_LIMIT_MS);
    try {
      await this.run(attempt, startedAt);
    } catch (error) {
      if (this.isCurrent(attempt)) this.fail(error);
    } finally {
      clearTimeout(timer);
    }
  }

  /** Opens the sign-in page in the browser again; the attempt goes on whatever happens. */
  async reopen(): Promise<void> {
    const attempt = this.attempt;
    const pending = attempt?.pending;
    if (!attempt || !pending || !this.isCurrent(attempt) || this.snapshot.phase !== "waiting") return;
    let browserError: string | null = null;
    try {
      await this.ports.openExternal(pending.request.authorize_url);
    } catch (error) {
      browserError = messageOf(error, t("desktop.signIn.browserFailed"));
    }
    if (!this.isCurrent(attempt)) return;
    attempt.browserError = browserError;
    if (this.snapshot.phase === "waiting") this.publishWaiting(attempt, browserError);
  }

  /** Abandons the attempt (not while verifying) and returns to idle. */
  cancel(): void {
    if (this.disposed || this.snapshot.phase === "verifying") return;
    this.release();
    this.publish("idle");
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.release();
    this.listeners.clear();
  }

  /** The shell's callback event; when it names the pending request, the next exchange happens at once. */
  callback(value: unknown): boolean {
    const attempt = this.attempt;
    const pending = attempt?.pending;
    if (!attempt || !pending || !this.isCurrent(attempt)) return false;
    if (this.snapshot.phase !== "waiting" || Date.now() >= pending.expires) return false;
    if (value === null || typeof value !== "object") return false;
    const event = value as Record<string, unknown>;
    if (
      event.route !== CALLBACK_ROUTE ||
      event.request_id !== pending.request.request_id ||
      event.state !== pending.state
    ) {
      return false;
    }
    if (attempt.wake) attempt.wake();
    else attempt.woken = true;
    return true;
  }

  private async run(attempt: Attempt, startedAt: number): Promise<void> {
    const { client, auth } = this.ports;
    const signal = attempt.controller.signal;
    const proof = await createProof();
    const configuration = await client.getClientConfiguration({ signal });
    const request = await client.createDesktopAuthRequest(proof.challenge, proof.state, { signal });
    if (!this.isCurrent(attempt)) return;

    if (!sameUrl(request.authorize_url, expectedAuthorizeUrl(configuration.dashboard_url, request.request_id))) {
      throw new SignInFailure(t("desktop.signIn.addressMismatch"));
    }
    const expires = Math.min(Date.parse(request.expires_at), startedAt + SIGN_IN_LIMIT_MS);
    if (!(expires > Date.now())) throw expired();

    attempt.pending = { request, state: proof.state, expires };
    const unlisten = await this.ports.listen((payload) => {
      this.callback(payload);
    });
    if (!this.isCurrent(attempt)) {
      unlisten();
      return;
    }
    attempt.unlisten = unlisten;
    await this.ports.bind(request.request_id, proof.state);
    if (!this.isCurrent(attempt)) {
      await this.withdraw(request.request_id);
      return;
    }

    this.publishWaiting(attempt, null);
    void this.reopen();

    let delay = POLL_INTERVAL_MS;
    for (;;) {
      if (Date.now() >= expires) throw expired();
      let answer: DesktopAuthExchange;
      try {
        answer = await client.exchangeDesktopAuthRequest(request.request_id, proof.verifier, { signal });
      } catch (error) {
        if (!this.isCurrent(attempt)) return;
        if (!retryable(error)) throw error;
        this.publishWaiting(attempt, t("desktop.signIn.retrying"));
        delay = Math.min(delay * 2, MAX_RETRY_DELAY_MS);
        await this.wait(attempt, Math.min(delay, expires - Date.now()));
        if (!this.isCurrent(attempt)) return;
        continue;
      }
      if (!this.isCurrent(attempt)) return;
      switch (answer.status) {
        case "denied":
          throw new SignInFailure(t("desktop.signIn.declined"));
        case "expired":
          throw expired();
        case "approved":
          this.publish("verifying");
          await auth.verifyOneTimeToken(answer.token_hash);
          if (!this.isCurrent(attempt)) return;
          this.release();
          this.publish("complete");
          return;
        case "pending":
          delay = POLL_INTERVAL_MS;
          this.publishWaiting(attempt, attempt.browserError);
          await this.wait(attempt, Math.min(POLL_INTERVAL_MS, expires - Date.now()));
          if (!this.isCurrent(attempt)) return;
      }
    }
  }

  /** Waits up to `ms`; an abort or an accepted callback ends the wait early. */
  private wait(attempt: Attempt, ms: number): Promise<void> {
    if (attempt.woken) {
      attempt.woken = false;
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      const signal = attempt.controller.signal;
      const done = () => {
        clearTimeout(timer);
        signal.removeEventListener("abort", done);
        if (attempt.wake === done) attempt.wake = null;
        resolve();
      };
      const timer = setTimeout(done, Math.max(0, ms));
      attempt.wake = done;
      signal.addEventListener("abort", done);
      if (signal.aborted) done();
    });
  }

  private isCurrent(attempt: Attempt): boolean {
    return attempt === this.attempt && !attempt.controller.signal.aborted && !this.disposed;
  }

  /** Ends the current attempt: stops its waits and requests, its event subscription and its registration. */
  private release(): void {
    const attempt = this.attempt;
    if (!attempt) return;
    this.attempt = null;
    attempt.controller.abort();
    attempt.wake?.();
    attempt.unlisten?.();
    attempt.unlisten = null;
    const pending = attempt.pending;
    attempt.pending = null;
    attempt.browserError = null;
    if (pending) void this.withdraw(pending.request.request_id);
  }

  /** Withdraws a registration with the shell; a failure changes nothing for the user. */
  private async withdraw(requestId: string): Promise<void> {
    try {
      await this.ports.clear(requestId);
    } catch {
      // ignored
    }
  }

  private fail(error: unknown): void {
    this.release();
    this.publish("error", messageOf(error, t("desktop.signIn.failed")));
  }

  private publishWaiting(attempt: Attempt, error: string | null): void {
    this.publish("waiting", error, attempt.pending?.request.verification_code ?? null);
  }

  private publish(phase: BrowserSignInPhase, error: string | null = null, code: string | null = null): void {
    if (this.disposed) return;
    this.snapshot = Object.freeze({ phase, error, code });
    for (const listener of [...this.listeners]) listener();
  }
}
