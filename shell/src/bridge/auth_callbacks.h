#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace lumaro {

// The pending desktop sign-in request that a returning callback must match.
struct AuthCallbacks {
  struct Pending {
    std::string request_id;
    std::string state;
  };

  std::mutex mutex;
  std::optional<Pending> pending;
};

}  // namespace lumaro
