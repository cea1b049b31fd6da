export {
  AuthSession,
  sessionStorageKey,
  STORAGE_KEY_PREFIX,
  CODE_VERIFIER_SUFFIX,
  MAX_STORAGE_KEY_LENGTH,
  type AppleIdentity,
  type AuthPhase,
  type AuthSessionOptions,
  type AuthSnapshot,
  type AuthUser,
  type SessionStorageLike,
  type SignUpOutcome,
} from "./authSession";
export {
  AUTH_MESSAGES,
  AuthSessionError,
  AuthUnavailableError,
  SessionStorageError,
  type AuthMessageKey,
} from "./errors";
export { AUTH_REQUEST_TIMEOUT_MS, limitFetch } from "./limitedFetch";
export { isAuthError } from "@supabase/auth-js";
