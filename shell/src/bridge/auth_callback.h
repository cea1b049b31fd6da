// The desktop sign-in callback: the web UI registers the sign-in it waits for,
// and a URL of the application's own scheme that matches it brings the main
// window forward and wakes the web UI with "lumaro-auth-callback".
#pragma once

#include <optional>
#include <string>

#include "framework/app.h"

namespace lumaro::auth_callback {

inline constexpr const char* kEvent = "lumaro-auth-callback";
inline constexpr const char* kInvalidRequest = "Invalid sign-in request";
inline constexpr const char* kStateUnavailable = "Sign-in state is unavailable";

// 1 to 256 bytes of ASCII letters, digits, "_" and "-".
bool valid_token(const std::string& text);

// Replaces any registration with this one; an error text when refused.
std::optional<std::string> set_request(fw::App& app, const std::string& request_id, const std::string& state);
// Withdraws the registration if its request identifier is this one.
std::optional<std::string> clear_request(fw::App& app, const std::string& request_id);

// Handles one URL the system opened with the application. A URL that does not
// match the registration is ignored without effect; only an unusable state or
// a failed emission is an error.
std::optional<std::string> receive(fw::App& app, const std::string& url);

}  // namespace lumaro::auth_callback
