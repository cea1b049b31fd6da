/** The wording of a failed sign-in operation (e-mail, password, devices). */
import { isAuthError } from "@lumaro/auth";
import { t, type MessageKey } from "@lumaro/localization";

const BY_CODE: Readonly<Record<string, MessageKey>> = {
  invalid_credentials: "auth.error.invalidCredentials",
  email_not_confirmed: "auth.error.emailNotConfirmed",
  over_request_rate_limit: "auth.error.rateLimited",
  over_email_send_rate_limit: "auth.error.rateLimited",
  weak_password: "auth.error.weakPassword",
  user_already_exists: "auth.error.userExists",
  email_exists: "auth.error.userExists",
  same_password: "auth.error.samePassword",
  captcha_failed: "auth.error.captcha",
  email_address_invalid: "auth.error.invalidEmail",
  signup_disabled: "signIn.signupsClosed",
  otp_expired: "auth.link.expired",
  flow_state_expired: "auth.link.expired",
  flow_state_not_found: "auth.link.expired",
};

/** The error's code when it is a failure of the sign-in service. */
export function authErrorCode(error: unknown): string | undefined {
  return isAuthError(error) ? (error.code ?? undefined) : undefined;
}

export function authErrorMessage(error: unknown): string {
  if (!isAuthError(error)) return t("auth.error.unknown");
  const key = error.code === undefined ? undefined : BY_CODE[error.code];
  if (key !== undefined) return t(key);
  if (error.status === 429) return t("auth.error.rateLimited");
  if (error.status === 0) return t("auth.error.network");
  return t("auth.error.unknown");
}
