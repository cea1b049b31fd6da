#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "bridge/cancel_signal.h"
#include "bridge/http_engine.h"
#include "bridge/platform_config.h"
#include "common/result.h"
#include "framework/outbox.h"
#include "platform/proxy_resolver.h"

namespace lumaro {

// Brokered requests in flight, each with the writing side of its cancellation
// signal, and the identifiers cancelled before their request arrived (a
// cancellation can overtake its request: they are separate commands). An
// identifier is in at most one of the two.
class RequestRegistry {
 public:
  static constexpr std::size_t kEarlyCancellations = 256;

  // The reading side of a fresh signal for `id`; "Request cancelled" when the
  // id was cancelled early (the entry is consumed), or "Request identifier is
  // already active".
  Result<CancelSignal::Reader> register_request(const std::string& id, fw::PageRef page = {});
  // Signals the running request, or remembers the id as cancelled early.
  void cancel(const std::string& id);
  // Signals every running request of this document.
  void cancel_page(const fw::PageRef& page);
  void remove(const std::string& id);

  bool active(const std::string& id) const { return active_.contains(id); }
  const std::deque<std::string>& cancelled() const { return cancelled_; }

 private:
  struct Active {
    CancelSignal::Writer signal;
    fw::PageRef page;
  };
  std::unordered_map<std::string, Active> active_;
  std::deque<std::string> cancelled_;
};

struct BrokerOptions {
  std::shared_ptr<platform::ProxyResolver> proxies;  // none: every request connects directly
  HttpTimeouts timeouts;
  // Read afresh for every request.
  std::function<Result<PlatformConfig>()> configuration = get_platform_config;
};

// The application state of the broker: the registry behind one lock, and the
// network engine with what every request consults (configuration, proxies).
class PlatformRequests {
 public:
  explicit PlatformRequests(BrokerOptions options = {});

  // Runs `use` on the registry under the lock; false, without running it,
  // when the lock is unusable because an earlier holder failed while holding
  // it. Keep `use` to map and list operations.
  template <typename Use>
  bool with_registry(Use&& use) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    try {
      use(registry_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return true;
  }

  const BrokerOptions& options() const { return options_; }
  // Ends every request as cancelled; called before the application's
  // channels go, so that no transfer writes to them afterwards.
  void stop() { engine_.stop(); }
  HttpEngine& engine() { return engine_; }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  RequestRegistry registry_;
  BrokerOptions options_;
  HttpEngine engine_;  // last: stopped first, before the registry goes
};

}  // namespace lumaro
