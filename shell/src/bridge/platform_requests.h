#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lumaro {

// Brokered network requests in flight (by request id, with the means to
// cancel each) and the ids cancelled before their request arrived.
struct PlatformRequests {
  static constexpr std::size_t kEarlyCancellations = 256;

  std::mutex mutex;
  std::unordered_map<std::string, std::function<void()>> in_flight;
  std::deque<std::string> early_cancellations;
};

}  // namespace lumaro
