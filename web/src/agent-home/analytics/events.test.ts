import { expect, test } from "vitest";
import { BrowserAnalytics } from "./browserAnalytics";
import { captureAccountStepViewed, captureAccountSubmissionFailed, captureMessageSubmitted } from "./events";
import type { AnalyticsLibrary } from "./library";

const captured: Array<{ event: string; properties: Record<string, unknown> }> = [];
const idle = () => {};
const library: AnalyticsLibrary = {
  init: idle,
  register: idle,
  optIn: idle,
  optOut: idle,
  reset: idle,
  identify: idle,
  isIdentified: () => false,
  capture: (event, properties) => captured.push({ event, properties }),
  captureException: idle,
};
const client = new BrowserAnalytics({
  library,
  localStorage: () => window.localStorage,
  sessionStorage: () => window.sessionStorage,
  location: () => window.location,
});
client.initialize("phc_test", "https://eu.i.posthog.com", "desktop", "1.0.0", "production");

test.each([
  [
    "a plain message",
    () => captureMessageSubmitted(0, "plain", client),
    "message_submitted",
    { attachment_count: 0, has_attachments: false, composer_variant: "plain" },
  ],
  [
    "a chat message with files",
    () => captureMessageSubmitted(3, "chat", client),
    "message_submitted",
    { attachment_count: 3, has_attachments: true, composer_variant: "chat" },
  ],
  [
    "the account step",
    () => captureAccountStepViewed("sign_up", client),
    "account_step_viewed",
    { auth_action: "sign_up" },
  ],
  [
    "a failed browser sign-in",
    () => captureAccountSubmissionFailed("sign_in", "waiting", client),
    "account_submission_failed",
    { auth_action: "sign_in", reason: "browser_waiting" },
  ],
])("%s", async (_name, report, event, properties) => {
  captured.length = 0;
  await client.setConsent(true);
  report();
  expect(captured).toEqual([{ event, properties }]);
});
