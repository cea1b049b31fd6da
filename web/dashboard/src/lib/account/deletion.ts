/** The account deletion's status: when to poll it, and how a failed request is worded. */
import { ProblemError, type AccountDeletionState } from "@lumaro/client";
import { t } from "@lumaro/localization";

export const ACCOUNT_DELETION_KEY = "account-deletion";
export const POLL_MS = 2000;
/** How long a deletion under way is polled before the user has to ask again. */
export const POLL_WINDOW_MS = 120_000;
/** After a failed re-check of an account known to be fine, the check is tried again this often. */
export const RECHECK_MS = 10_000;
export const SUPPORT_EMAIL = "support@lumaro.app";
export const DELETION_IN_PROGRESS = "account.deletion_in_progress";

/** Where the polling window began; 0 when none has begun. */
export interface PollWindow {
  start: number;
}

/**
 * Decides, after a fetch, when to fetch again: every two seconds while a
 * deletion runs and its window is open; never otherwise.
 */
export function nextPoll(
  status: AccountDeletionState["status"] | undefined,
  window: PollWindow,
  now: number,
): number | false {
  if (status !== "deleting") {
    window.start = 0;
    return false;
  }
  if (window.start === 0) window.start = now;
  return now - window.start < POLL_WINDOW_MS ? POLL_MS : false;
}

export function deletionRequestMessage(error: unknown): string {
  if (error instanceof ProblemError && error.code === "account.apple_authorization_required") {
    return t("web.account.deletion.appleAuthorizationRequired");
  }
  if (error instanceof ProblemError && error.code === "account.apple_revocation_unavailable") {
    return t("web.account.deletion.appleRevocationUnavailable", { email: SUPPORT_EMAIL });
  }
  return t("web.account.deletion.requestUnconfirmed");
}
