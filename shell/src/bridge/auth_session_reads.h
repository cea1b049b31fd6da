#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bridge/deadline_timer.h"
#include "bridge/shared_read.h"
#include "common/guarded.h"
#include "platform/secret_store.h"

namespace lumaro {

// The secret store of the sign-in session and the reads in flight: concurrent
// reads of one item share one lookup and its deadline.
struct AuthSessionReads {
  using Clock = std::chrono::steady_clock;
  using Item = std::pair<std::string, std::string>;  // (service, account)
  static constexpr Clock::duration kTimeout = std::chrono::seconds(30);

  explicit AuthSessionReads(std::shared_ptr<platform::SecretStore> secret_store,
                            Clock::duration read_timeout = kTimeout)
      : store(std::move(secret_store)), timeout(read_timeout) {}

  const std::shared_ptr<platform::SecretStore> store;
  const Clock::duration timeout;
  Guarded<std::map<Item, std::shared_ptr<SharedRead>>> pending;
  DeadlineTimer deadlines;
};

}  // namespace lumaro
