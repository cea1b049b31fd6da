/**
 * The platform start-up: configuration, analytics, the sign-in session and
 * the platform client, published as one immutable snapshot at a time.
 */
import { PlatformClient, validatePublicClientConfiguration, type PublicClientConfiguration } from "@lumaro/client";
import { SessionStorageError, type SessionStorage } from "./session-storage";

export type InitializationError = "configuration" | "authentication" | "secureStorage";

export interface SessionState {
  phase: "initializing" | "signedIn" | "signedOut" | "error";
  user: { id: string; email?: string } | null;
  error: string | null;
}

/** What the runtime needs of the sign-in session object. */
export interface RuntimeSession {
  initialize(): Promise<void>;
  getSnapshot(): SessionState;
  subscribe(listener: () => void): () => void;
  getAccessToken(forceRefresh: boolean): Promise<string>;
  setActive(active: boolean): void;
  dispose(): void;
}

export interface AnalyticsStart {
  token?: string;
  host?: string;
  platform: "desktop";
  releaseVersion: string;
  environment: string;
}

export interface AnalyticsIdentity {
  userId: string | null;
  readConsent: () => Promise<unknown>;
  writeConsent: (enabled: boolean) => Promise<unknown>;
}

export interface RuntimeDependencies {
  readConfiguration(): Promise<unknown>;
  startAnalytics(options: AnalyticsStart): void;
  identifyAnalytics(identity: AnalyticsIdentity): void;
  createSession(options: {
    url: string;
    publishableKey: string;
    storage: SessionStorage;
    fetch: typeof fetch;
  }): RuntimeSession;
  storage: SessionStorage;
  fetch: typeof fetch;
  languageTag(): string;
  hasFocus(): boolean;
}

export interface PlatformSnapshot {
  readonly client: PlatformClient | null;
  readonly auth: RuntimeSession | null;
  readonly platformUrl?: string;
  readonly state: SessionState | null;
  readonly initializing: boolean;
  readonly initializationError: InitializationError | null;
}

export const INITIAL_SNAPSHOT: PlatformSnapshot = Object.freeze({
  client: null,
  auth: null,
  state: null,
  initializing: true,
  initializationError: null,
});

export function createPlatformRuntime(deps: RuntimeDependencies) {
  let snapshot = INITIAL_SNAPSHOT;
  const listeners = new Set<() => void>();
  let running: Promise<void> | null = null;
  let session: RuntimeSession | null = null;
  let stopListening: (() => void) | null = null;

  const publish = (next: PlatformSnapshot) => {
    snapshot = Object.freeze(next);
    for (const listener of [...listeners]) listener();
  };

  const teardown = () => {
    stopListening?.();
    stopListening = null;
    session?.dispose();
    session = null;
  };

  const startSession = (configuration: PublicClientConfiguration, client: PlatformClient, own: RuntimeSession) => {
    // The session publishes more than who is signed in (a restored user confirmed, a failed refresh);
    // analytics hears only a change of user, since a repeated identify overtakes a choice being saved.
    let identified: string | null | undefined;
    stopListening = own.subscribe(() => {
      const state = own.getSnapshot();
      const userId = state.phase === "signedIn" ? (state.user?.id ?? null) : null;
      if (state.phase !== "initializing" && userId !== identified) {
        identified = userId;
        deps.identifyAnalytics({
          userId,
          readConsent: () => client.getAnalyticsConsent(),
          writeConsent: (enabled) => client.setAnalyticsConsent(enabled),
        });
      }
      publish({ ...snapshot, state });
    });
    publish({
      client,
      auth: own,
      platformUrl: configuration.platformUrl,
      state: own.getSnapshot(),
      initializing: true,
      initializationError: null,
    });
  };

  async function initialize(): Promise<void> {
    teardown();
    publish(INITIAL_SNAPSHOT);
    let stage: InitializationError = "configuration";
    try {
      const configuration = validatePublicClientConfiguration(await deps.readConfiguration());
      deps.startAnalytics({
        token: configuration.posthogToken,
        host: configuration.posthogHost,
        platform: "desktop",
        releaseVersion: configuration.releaseVersion ?? "development",
        environment: configuration.environment ?? "production",
      });
      const own = deps.createSession({
        url: configuration.supabaseUrl,
        publishableKey: configuration.supabasePublishableKey,
        storage: deps.storage,
        fetch: deps.fetch,
      });
      session = own;
      const client = new PlatformClient({
        baseUrl: configuration.platformUrl,
        tokens: own,
        fetch: deps.fetch,
        language: deps.languageTag,
      });
      startSession(configuration, client, own);
      stage = "authentication";
      await own.initialize();
      own.setActive(deps.hasFocus());
      publish({ ...snapshot, state: own.getSnapshot(), initializing: false });
    } catch (error) {
      teardown();
      const failed = error instanceof SessionStorageError || (error as Error | null)?.name === "SessionStorageError";
      publish({
        client: null,
        auth: null,
        state: null,
        initializing: false,
        initializationError: failed ? "secureStorage" : stage,
      });
    }
  }

  const retry = (): Promise<void> => {
    if (running && snapshot.initializing) return running;
    running = initialize().finally(() => {
      running = null;
    });
    return running;
  };

  return {
    getSnapshot: () => snapshot,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    /** Starts the start-up once; later calls join it or keep its outcome. */
    ensureStarted() {
      if (running === null && snapshot === INITIAL_SNAPSHOT) void retry();
    },
    retry,
    auth: () => snapshot.auth,
    setActive(active: boolean) {
      session?.setActive(active);
    },
  };
}

export type PlatformRuntime = ReturnType<typeof createPlatformRuntime>;
