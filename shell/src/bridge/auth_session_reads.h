#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lumaro {

// Concurrent reads of the stored sign-in session share one secret-store read
// per key; this holds the read in flight for each key.
struct AuthSessionReads {
  struct Read;

  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<Read>> in_flight;
};

}  // namespace lumaro
