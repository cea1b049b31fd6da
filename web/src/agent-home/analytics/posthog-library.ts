/** The analytics library over posthog-js: loaded on demand, so that the start-up bundle does not carry it. */
import posthog, { type PostHog } from "posthog-js";
// Bundles the library's handlers of unhandled errors and rejections; otherwise it would fetch them as
// an external script, which the desktop does not allow.
import "posthog-js/dist/exception-autocapture";
import type { AnalyticsLibrary } from "./library";

/** The analytics library over one posthog-js instance (the page-wide one unless given). */
export function posthogLibrary(instance: PostHog = posthog): AnalyticsLibrary {
  return {
    init: (token, config) => {
      instance.init(token, config);
    },
    register: (properties) => instance.register(properties),
    // The opt-in itself is no product event.
    optIn: () => instance.opt_in_capturing({ captureEventName: false }),
    optOut: () => instance.opt_out_capturing(),
    reset: () => instance.reset(),
    identify: (userId) => instance.identify(userId),
    isIdentified: () => instance._isIdentified(),
    capture: (event, properties) => {
      instance.capture(event, properties);
    },
    captureException: (error) => {
      instance.captureException(error);
    },
  };
}
