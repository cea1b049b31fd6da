/*
 * Copies of a Responder share one State. The atomic flag lets only the first settle call reach the
 * sink, whatever thread makes it.
 */
#include "framework/invocation.h"

#include <atomic>

namespace fw {

struct Responder::State {
  Sink sink;
  std::atomic_flag settled = ATOMIC_FLAG_INIT;
};

Responder::Responder(Sink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Responder::settle(Outcome outcome) const {
  if (state_->settled.test_and_set()) return;
  state_->sink(std::move(outcome));
}

}  // namespace fw
