/** Texts of the session's failures that screens show through their catalogue key. */
export const AUTH_MESSAGES = {
  "client.auth.session.loadFailed": "Unable to load the session.",
  "client.auth.session.unavailable":
    "Your sign-in could not be refreshed right now. Check your connection and try again.",
  "client.auth.session.signInRequired": "Sign in to connect to your agent.",
  "client.auth.session.refreshFailed": "Unable to refresh the session.",
} as const;

export type AuthMessageKey = keyof typeof AUTH_MESSAGES;

export const DISPOSED_MESSAGE = "The authentication session is disposed.";
export const STORAGE_UNAVAILABLE_MESSAGE = "Secure storage is unavailable.";
export const NO_SESSION_MESSAGE = "Supabase did not return an authenticated session.";
export const TOKEN_HASH_REQUIRED = "An authentication token hash is required.";
export const EMAIL_REQUIRED = "An email address is required.";
export const PASSWORD_REQUIRED = "A password is required.";
export const CODE_REQUIRED = "A confirmation code is required.";

/** A failure of the session named by its catalogue key; the message is the English text. */
export class AuthSessionError extends Error {
  readonly key: AuthMessageKey;

  constructor(key: AuthMessageKey) {
    super(AUTH_MESSAGES[key]);
    this.name = "AuthSessionError";
    this.key = key;
  }
}

/** The service could not be reached to renew the sign-in; asking again later may succeed. */
export class AuthUnavailableError extends AuthSessionError {
  readonly retryable = true;

  constructor() {
    super("client.auth.session.unavailable");
    this.name = "AuthUnavailableError";
  }
}

/**
 * Stands for a storage failure that was not an Error. Named like the secure
 * store's own failure so that start-up reports it as a storage problem.
 */
export class SessionStorageError extends Error {
  constructor(message: string = STORAGE_UNAVAILABLE_MESSAGE) {
    super(message);
    this.name = "SessionStorageError";
  }
}
