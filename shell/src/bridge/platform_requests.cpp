/*
 * Keeps the broker's request registry. A cancellation that arrives before its request is parked in
 * a bounded queue, and register_request consumes it by refusing that request. A running request is
 * signalled in place and leaves the map only through remove.
 */
#include "bridge/platform_requests.h"

#include <algorithm>

namespace lumaro {

Result<CancelSignal::Reader> RequestRegistry::register_request(const std::string& id, fw::PageRef page) {
  // A parked cancellation refuses one request only; erasing it lets a later request reuse the id.
  if (auto it = std::find(cancelled_.begin(), cancelled_.end(), id); it != cancelled_.end()) {
    cancelled_.erase(it);
    return Result<CancelSignal::Reader>::failure("Request cancelled");
  }
  if (active_.contains(id)) return Result<CancelSignal::Reader>::failure("Request identifier is already active");
  auto [writer, reader] = CancelSignal::make();
  active_.emplace(id, Active{std::move(writer), std::move(page)});
  return std::move(reader);
}

void RequestRegistry::cancel(const std::string& id) {
  if (auto it = active_.find(id); it != active_.end()) {
    it->second.signal.cancel();
    return;
  }
  if (std::find(cancelled_.begin(), cancelled_.end(), id) != cancelled_.end()) return;
  // At 256 parked ids the oldest is dropped, which bounds ids that never arrive.
  if (cancelled_.size() >= kEarlyCancellations) cancelled_.pop_front();
  cancelled_.push_back(id);
}

void RequestRegistry::cancel_page(const fw::PageRef& page) {
  for (const auto& [id, active] : active_) {
    if (active.page.webview == page.webview && active.page.load == page.load) active.signal.cancel();
  }
}

void RequestRegistry::remove(const std::string& id) { active_.erase(id); }

// engine_ reads options_ after the move, so options_ must stay declared before engine_.
PlatformRequests::PlatformRequests(BrokerOptions options) : options_(std::move(options)), engine_(options_.timeouts) {}

}  // namespace lumaro
