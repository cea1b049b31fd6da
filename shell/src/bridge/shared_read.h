#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "framework/invocation.h"

namespace lumaro {

// One secret-store read that several callers wait for: it holds the outcome
// once published, and the deadline shared by everyone who joined it.
class SharedRead {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SharedRead(Clock::time_point deadline) : deadline_(deadline) {}
  Clock::time_point deadline() const { return deadline_; }

  // Settles `responder` with the outcome when there is one, else with the
  // timeout once the deadline has passed, whichever comes first.
  void join(fw::Responder responder);
  // The first outcome published is the outcome; later ones are ignored.
  void publish(fw::Outcome outcome);
  // The deadline has passed: whoever still waits gets the timeout.
  void expire();

 private:
  const Clock::time_point deadline_;
  std::mutex mutex_;
  std::optional<fw::Outcome> outcome_;
  bool expired_ = false;
  std::vector<fw::Responder> waiting_;
};

}  // namespace lumaro
