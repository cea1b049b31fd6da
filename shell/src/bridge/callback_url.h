#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumaro::auth_callback {

// What a sign-in callback URL carries: the request identifier and the state
// the browser sign-in hands back.
struct CallbackParams {
  std::string request_id;
  std::string state;

  friend bool operator==(const CallbackParams&, const CallbackParams&) = default;
};

// The request identifier and state of `url` when it has the form
// "<scheme>://auth/complete?request=…&state=…": the scheme exactly `scheme`,
// the host "auth" in any case, the path exactly "/complete", and a query of
// exactly those two parameters (form-decoded, in either order, each once).
// User information, port and fragment are not examined. Nothing otherwise.
std::optional<CallbackParams> parse_callback_url(std::string_view url, std::string_view scheme);

}  // namespace lumaro::auth_callback
