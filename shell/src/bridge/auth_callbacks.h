#pragma once

#include <optional>
#include <string>

#include "common/guarded.h"

namespace lumaro {

// The desktop sign-in request the web UI waits for, as registered.
struct PendingSignIn {
  std::string request_id;
  std::string state;
};

// The pending desktop sign-in request that a returning callback must match:
// at most one, replaced by each registration.
struct AuthCallbacks {
  Guarded<std::optional<PendingSignIn>> pending;
};

}  // namespace lumaro
