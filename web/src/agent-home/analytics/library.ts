/** The analytics library (posthog-js) behind a narrow interface, and the settings it is started with. */
import type { CaptureResult, PostHogConfig } from "posthog-js";

/** The few operations of the analytics library that the analytics client uses. */
export interface AnalyticsLibrary {
  /** Starts the library; `beforeSend` sees every event and returns null to drop it. */
  init(token: string, config: Partial<PostHogConfig>): void;
  register(properties: Record<string, unknown>): void;
  optIn(): void;
  optOut(): void;
  /** Forgets the user, the session and the registered properties. */
  reset(): void;
  identify(userId: string): void;
  /** Whether the library holds an identified user (possibly from an earlier run). */
  isIdentified(): boolean;
  capture(event: string, properties: Record<string, unknown>): void;
  captureException(error: Error): void;
}

/** Defaults revision of the library's settings that the client was written against. */
export const LIBRARY_DEFAULTS = "2026-01-30";

/** The library settings: everything opted out by default, nothing recorded, all text masked. */
export function libraryConfig(
  host: string,
  surface: string,
  beforeSend: (event: CaptureResult | null) => CaptureResult | null,
): Partial<PostHogConfig> {
  return {
    api_host: host,
    defaults: LIBRARY_DEFAULTS,
    persistence: "localStorage+cookie",
    opt_out_capturing_by_default: true,
    opt_out_persistence_by_default: true,
    disable_session_recording: true,
    disable_surveys: true,
    disable_conversations: true,
    disable_web_experiments: true,
    disable_external_dependency_loading: surface === "desktop",
    // No feature flags or remote settings: nothing but scrubbed events reaches the service.
    advanced_disable_flags: true,
    mask_all_text: true,
    mask_all_element_attributes: true,
    session_recording: { maskAllInputs: true, maskTextSelector: "*", blockSelector: "[data-private]" },
    capture_exceptions: {
      capture_unhandled_errors: true,
      capture_unhandled_rejections: true,
      capture_console_errors: false,
    },
    before_send: beforeSend,
  };
}
