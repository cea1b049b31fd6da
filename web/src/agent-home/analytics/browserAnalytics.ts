/**
 * The product analytics client: the user's consent on this device and on the account, and the only
 * path by which events reach the analytics library. Nothing is sent unless the consent is true.
 */
import type { CaptureResult } from "posthog-js";
import { deferredLibrary } from "./deferred-library";
import { libraryConfig, type AnalyticsLibrary } from "./library";
import { analyticsError, pageOrigin, scrubEvent } from "./scrub";

/** Local storage key of the device choice; the account and pending opt-out keys extend it. */
export const ANALYTICS_CHOICE_KEY = "orvanel.analytics.choice";
/** Local storage key of the last user whose choice was applied on this device. */
export const ANALYTICS_ACCOUNT_KEY = `${ANALYTICS_CHOICE_KEY}.account`;
/** Local storage key of a user's opt-out that has not reached the platform yet. */
export function analyticsPendingKey(userId: string): string {
  return `${ANALYTICS_CHOICE_KEY}.pending.${userId}`;
}
export const ANALYTICS_SCHEMA_VERSION = 1;

/**
 * The consent: true or false once chosen; undefined when no choice was made; null while the
 * choice of a user known on this device has not been read yet.
 */
export type AnalyticsConsent = boolean | null | undefined;

/** Reads and writes the account's consent (`enabled` null: the account has no choice yet). */
export interface AnalyticsConsentPort {
  read(): Promise<boolean | null>;
  write(enabled: boolean): Promise<void>;
}

export interface AnalyticsEnvironment {
  readonly library: AnalyticsLibrary;
  readonly localStorage: () => Storage;
  readonly sessionStorage: () => Storage;
  readonly location: () => Pick<Location, "href">;
}

function readItem(storage: () => Storage, key: string): string | null {
  try {
    return storage().getItem(key);
  } catch {
    return null;
  }
}

function writeItem(storage: () => Storage, key: string, value: string): void {
  try {
    storage().setItem(key, value);
  } catch {
    // Storage that cannot be written is ignored.
  }
}

function removeItem(storage: () => Storage, key: string): void {
  try {
    storage().removeItem(key);
  } catch {
    // Storage that cannot be written is ignored.
  }
}

/** The library with every operation's failure swallowed: no analytics failure reaches the user. */
function guarded(library: AnalyticsLibrary): AnalyticsLibrary {
  const quietly = (operation: () => void) => {
    try {
      operation();
    } catch {
      // Ignored.
    }
  };
  return {
    init: (token, config) => library.init(token, config),
    register: (properties) => quietly(() => library.register(properties)),
    optIn: () => quietly(() => library.optIn()),
    optOut: () => quietly(() => library.optOut()),
    reset: () => quietly(() => library.reset()),
    identify: (userId) => quietly(() => library.identify(userId)),
    isIdentified: () => {
      try {
        return library.isIdentified();
      } catch {
        return false;
      }
    },
    capture: (event, properties) => quietly(() => library.capture(event, properties)),
    captureException: (error) => quietly(() => library.captureException(error)),
  };
}

function choiceOf(stored: string | null): boolean | undefined {
  if (stored === "true") return true;
  if (stored === "false") return false;
  return undefined;
}

export class BrowserAnalytics {
  private readonly environment: AnalyticsEnvironment;
  private readonly library: AnalyticsLibrary;
  private consent: AnalyticsConsent;
  private choosing = false;
  private configured = false;
  private revision = 0;
  private userId: string | undefined;
  /** The last signed-in user, kept across a sign-out so that the next, different user starts afresh. */
  private knownUserId: string | undefined;
  private port: AnalyticsConsentPort | undefined;
  private properties: Record<string, unknown> = {};
  private readonly listeners = new Set<() => void>();

  constructor(environment: AnalyticsEnvironment) {
    this.environment = environment;
    this.library = guarded(environment.library);
    this.consent = this.storedConsent();
  }

  /** The consent at start: the device choice, or null while a user recorded here must be asked. */
  private storedConsent(): AnalyticsConsent {
    try {
      const storage = this.environment.localStorage();
      if (storage.getItem(ANALYTICS_ACCOUNT_KEY) !== null) return null;
      return choiceOf(storage.getItem(ANALYTICS_CHOICE_KEY));
    } catch {
      return undefined;
    }
  }

  private deviceChoice(): boolean | undefined {
    return choiceOf(readItem(this.environment.localStorage, ANALYTICS_CHOICE_KEY));
  }

  /**
   * Starts the analytics library once; does nothing when already started or when the token or the
   * host is empty (development and test builds carry no token, so they send nothing).
   */
  initialize(token: string, host: string, surface: string, version: string, environment: string): void {
    if (this.configured || token === "" || host === "") return;
    if (this.revision === 0) this.consent = this.storedConsent();
    const library = this.library;
    try {
      library.init(
        token,
        libraryConfig(host, surface, (event) => this.beforeSend(event)),
      );
    } catch {
      // A library that cannot start leaves analytics off.
      return;
    }
    this.configured = true;
    if (library.isIdentified()) library.reset();
    this.properties = {
      surface,
      app_version: version,
      environment,
      event_schema_version: ANALYTICS_SCHEMA_VERSION,
    };
    library.register(this.properties);
    this.syncLibrary();
    this.notify();
  }

  private beforeSend(event: CaptureResult | null): CaptureResult | null {
    return scrubEvent(event, this.consent === true, pageOrigin(this.environment.location()));
  }

  /**
   * Tells the client who is signed in (null: nobody) and how to reach that user's account consent.
   * Never rejects; a stale call (overtaken by a later identify or choice) leaves no trace.
   */
  async identify(userId: string | null | undefined, port?: AnalyticsConsentPort): Promise<void> {
    const revision = ++this.revision;
    const user = userId ?? undefined;
    this.userId = user;
    this.port = user === undefined ? undefined : port;
    const library = this.library;
    if (user !== undefined) {
      if (this.configured && this.knownUserId !== undefined && this.knownUserId !== user) {
        library.reset();
        library.register(this.properties);
      }
      this.knownUserId = user;
    }
    // Without a started library nothing is sent, but the choice is still read and kept, so that the
    // Account page shows the account's choice in every build.
    if (user === undefined) {
      const device = this.deviceChoice();
      if (device !== this.consent) this.apply(device);
      // An overtaken read may have left the library opted out.
      else this.syncLibrary();
      return;
    }
    if (port !== undefined) {
      if (this.configured) library.optOut();
      try {
        const storage = this.environment.localStorage;
        const pendingKey = analyticsPendingKey(user);
        let account: boolean | null;
        if (readItem(storage, pendingKey) === "false") {
          await port.write(false);
          account = false;
        } else {
          account = await port.read();
        }
        if (revision !== this.revision) return;
        removeItem(storage, pendingKey);
        const anonymous = readItem(storage, ANALYTICS_ACCOUNT_KEY) === null ? this.deviceChoice() : undefined;
        if (account === null && anonymous !== undefined) await port.write(anonymous);
        writeItem(storage, ANALYTICS_ACCOUNT_KEY, user);
        if (revision !== this.revision) return;
        this.apply(account ?? anonymous);
      } catch {
        if (revision !== this.revision) return;
        this.apply(false);
      }
    }
    // Opting in again also identifies the user (a reset above may have opted the library out).
    if (this.consent === true) this.syncLibrary();
  }

  /**
   * Records the user's choice on this device and, when signed in, on the account. A refusal takes
   * effect at once, even before the account has it; a failed account write rejects.
   */
  async setConsent(enabled: boolean): Promise<void> {
    this.choosing = false;
    const revision = ++this.revision;
    const storage = this.environment.localStorage;
    const user = this.userId;
    const port = this.port;
    if (!enabled) {
      this.apply(false);
      writeItem(storage, ANALYTICS_CHOICE_KEY, "false");
      if (user !== undefined) writeItem(storage, analyticsPendingKey(user), "false");
    } else {
      this.notify();
    }
    if (user !== undefined && port !== undefined) {
      await port.write(enabled);
      if (revision !== this.revision) return;
      removeItem(storage, analyticsPendingKey(user));
    }
    writeItem(storage, ANALYTICS_CHOICE_KEY, String(enabled));
    this.apply(enabled);
  }

  /** Shows the choice again. */
  openChoice(): void {
    if (this.choosing) return;
    this.choosing = true;
    this.notify();
  }

  /** Sends one event; nothing happens without a started library and consent. */
  capture(event: string, properties: Record<string, unknown> = {}): void {
    if (!this.configured || this.consent !== true) return;
    this.library.capture(event, properties);
  }

  /** Reports an error without its message; nothing happens without a started library and consent. */
  captureException(error: unknown): void {
    if (!this.configured || this.consent !== true) return;
    this.library.captureException(analyticsError(error));
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): AnalyticsConsent => this.consent;

  getChoosing = (): boolean => this.choosing;

  /** Whether the library was started (a token and a host were given). */
  isConfigured(): boolean {
    return this.configured;
  }

  private apply(value: AnalyticsConsent): void {
    this.consent = value;
    this.syncLibrary();
    if (value === false && this.configured) {
      this.library.reset();
      this.library.register(this.properties);
      this.removeLibrarySessionKeys();
    }
    this.notify();
  }

  /** Brings the library's own opt-in state in line with the consent. */
  private syncLibrary(): void {
    if (!this.configured) return;
    const library = this.library;
    if (this.consent === true) {
      library.optIn();
      if (this.userId !== undefined) library.identify(this.userId);
    } else {
      library.optOut();
    }
  }

  private removeLibrarySessionKeys(): void {
    try {
      const storage = this.environment.sessionStorage();
      const keys: string[] = [];
      for (let index = 0; index < storage.length; index += 1) {
        const key = storage.key(index);
        if (key?.startsWith("ph_")) keys.push(key);
      }
      for (const key of keys) storage.removeItem(key);
    } catch {
      // Storage that cannot be written is ignored.
    }
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

/** The application's analytics client over the page-wide posthog-js instance, loaded once it is needed. */
export const analytics = new BrowserAnalytics({
  library: deferredLibrary(async () => (await import("./posthog-library")).posthogLibrary()),
  localStorage: () => window.localStorage,
  sessionStorage: () => window.sessionStorage,
  location: () => window.location,
});
