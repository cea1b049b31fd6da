/*
 * Error texts sent to the web UI when the secret store is unusable, a read passes its deadline, a
 * lookup fails, or stored data is not valid UTF-8.
 */
#pragma once

namespace lumaro::auth_session {

inline constexpr const char* kUnavailable = "Secure session storage is unavailable.";
inline constexpr const char* kTimedOut = "Opening the saved session timed out.";
inline constexpr const char* kReadFailed = "Secure session storage read failed.";
inline constexpr const char* kInvalidSession = "Invalid saved session";

}  // namespace lumaro::auth_session
