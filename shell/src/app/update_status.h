#pragma once

#include <atomic>

namespace lumaro {

// Single-flight flag of the update check: set while a check runs.
struct UpdateStatus {
  std::atomic<bool> busy{false};
};

}  // namespace lumaro
