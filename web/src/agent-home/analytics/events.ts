/** The product events of the application, each with its fixed properties. */
import { analytics, type BrowserAnalytics } from "./browserAnalytics";

export type ComposerVariant = "plain" | "chat";
export type AuthAction = "sign_in" | "sign_up";

/** A message was sent from a composer ("chat": a conversation's composer, "plain": any other). */
export function captureMessageSubmitted(
  attachmentCount: number,
  composerVariant: ComposerVariant,
  client: BrowserAnalytics = analytics,
): void {
  client.capture("message_submitted", {
    attachment_count: attachmentCount,
    has_attachments: attachmentCount > 0,
    composer_variant: composerVariant,
  });
}

/** The account step (browser sign-in or sign-up) was shown. */
export function captureAccountStepViewed(authAction: AuthAction, client: BrowserAnalytics = analytics): void {
  client.capture("account_step_viewed", { auth_action: authAction });
}

/** The account step shows an error; `phase` is the browser sign-in phase it happened in. */
export function captureAccountSubmissionFailed(
  authAction: AuthAction,
  phase: string,
  client: BrowserAnalytics = analytics,
): void {
  client.capture("account_submission_failed", { auth_action: authAction, reason: `browser_${phase}` });
}

/**
 * An unexpected failure (a render error caught by the error boundary, a failed send of the
 * composer); it is reported without its message.
 */
export function captureApplicationException(error: unknown, client: BrowserAnalytics = analytics): void {
  client.captureException(error);
}
