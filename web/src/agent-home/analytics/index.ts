/**
 * Product analytics with consent.
 *
 * For the platform runtime, either
 * - `runtimeAnalytics`: `startAnalytics({ token, host, platform, releaseVersion, environment })` and
 *   `identifyAnalytics({ userId, readConsent, writeConsent })`, in the shape of the runtime's
 *   dependencies; or
 * - once the public client configuration is validated: `startAnalytics(configuration)`; and on every
 *   change of the sign-in state (not while it is initialising): `identifyAnalyticsUser(userId or null,
 *   client)`, which binds the account's consent (`getAnalyticsConsent` / `setAnalyticsConsent` of the
 *   platform client).
 * Neither throws nor rejects, and without a token (development and test builds) nothing is sent.
 *
 * For the interface: `AnalyticsChoice` (banner, or `compact` switch), `analytics.openChoice()` to show
 * the choice again, the event helpers of `./events`, and `captureApplicationException` for the error
 * boundary.
 */
import { analyticsConsent, type PlatformClient, type PublicClientConfiguration } from "@lumaro/client";
import { analytics, type AnalyticsConsentPort, type BrowserAnalytics } from "./browserAnalytics";

export {
  ANALYTICS_ACCOUNT_KEY,
  ANALYTICS_CHOICE_KEY,
  ANALYTICS_SCHEMA_VERSION,
  BrowserAnalytics,
  analytics,
  analyticsPendingKey,
  type AnalyticsConsent,
  type AnalyticsConsentPort,
  type AnalyticsEnvironment,
} from "./browserAnalytics";
export { analyticsError, analyticsExceptions, analyticsPath, analyticsRoutes, SCRUBBED_ERROR_MESSAGE } from "./scrub";
export { AnalyticsChoice, type AnalyticsChoiceProps, type AnalyticsMessageKey } from "./AnalyticsChoice";
export {
  captureAccountStepViewed,
  captureAccountSubmissionFailed,
  captureApplicationException,
  captureMessageSubmitted,
  type AuthAction,
  type ComposerVariant,
} from "./events";

/** The surface name registered with every event of this application. */
export const ANALYTICS_SURFACE = "desktop";

type AnalyticsConfiguration = Pick<
  PublicClientConfiguration,
  "posthogToken" | "posthogHost" | "releaseVersion" | "environment"
>;

/**
 * Starts analytics from the validated client configuration. Without a token and a host (development
 * and test builds) nothing is started and nothing is ever sent. Calling it again has no effect.
 */
export function startAnalytics(configuration: AnalyticsConfiguration, client: BrowserAnalytics = analytics): void {
  client.initialize(
    configuration.posthogToken ?? "",
    configuration.posthogHost ?? "",
    ANALYTICS_SURFACE,
    configuration.releaseVersion ?? "development",
    configuration.environment ?? "production",
  );
}

/** The account's analytics consent through the platform client. */
export function analyticsConsentPort(
  platform: Pick<PlatformClient, "getAnalyticsConsent" | "setAnalyticsConsent">,
): AnalyticsConsentPort {
  return {
    read: async () => (await platform.getAnalyticsConsent()).enabled,
    write: async (enabled) => {
      await platform.setAnalyticsConsent(enabled);
    },
  };
}

/** Tells analytics who is signed in (null: nobody); the promise settles when the consent is applied. */
export function identifyAnalyticsUser(
  userId: string | null,
  platform: Pick<PlatformClient, "getAnalyticsConsent" | "setAnalyticsConsent"> | null,
  client: BrowserAnalytics = analytics,
): Promise<void> {
  return client.identify(userId, userId !== null && platform !== null ? analyticsConsentPort(platform) : undefined);
}

/** What the platform runtime hands over to start analytics. */
export interface RuntimeAnalyticsStart {
  readonly token?: string;
  readonly host?: string;
  readonly platform: string;
  readonly releaseVersion: string;
  readonly environment: string;
}

/** What the platform runtime hands over on a change of the sign-in state. */
export interface RuntimeAnalyticsIdentity {
  readonly userId: string | null;
  /** Resolves with the account's consent record ({ enabled: boolean | null }). */
  readonly readConsent: () => Promise<unknown>;
  readonly writeConsent: (enabled: boolean) => Promise<unknown>;
}

/** The two analytics operations of the platform runtime, bound to an analytics client. */
export function runtimeAnalyticsFor(client: BrowserAnalytics) {
  return {
    startAnalytics(options: RuntimeAnalyticsStart): void {
      client.initialize(
        options.token ?? "",
        options.host ?? "",
        options.platform,
        options.releaseVersion,
        options.environment,
      );
    },
    identifyAnalytics(identity: RuntimeAnalyticsIdentity): void {
      const port: AnalyticsConsentPort | undefined =
        identity.userId === null
          ? undefined
          : {
              read: async () => analyticsConsent(await identity.readConsent()).enabled,
              write: async (enabled) => {
                await identity.writeConsent(enabled);
              },
            };
      void client.identify(identity.userId, port);
    },
  };
}

/** The platform runtime's analytics operations over the application's analytics client. */
export const runtimeAnalytics = runtimeAnalyticsFor(analytics);
