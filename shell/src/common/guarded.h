#pragma once

#include <exception>
#include <mutex>
#include <system_error>

namespace lumaro {

// A value behind its own lock. A holder that fails (throws) while holding the
// lock leaves the value in an unknown state, so the lock becomes unusable from
// then on and every later `with` reports false instead of touching the value.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs `use(value)` under the lock; false, without running it, when the
  // lock is unusable. Keep `use` short: no waits, calls out or emission.
  template <typename Use>
  bool with(Use&& use) {
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    try {
      lock.lock();
    } catch (const std::system_error&) {
      return false;
    }
    if (poisoned_) return false;
    try {
      use(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return true;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

}  // namespace lumaro
