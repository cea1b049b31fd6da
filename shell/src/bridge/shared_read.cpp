/*
 * Fans one secret-store read out to many responders. Joiners queue under the lock until publish or
 * expire settles them all, and later joiners are settled at once from the stored outcome or the
 * timeout.
 */
#include "bridge/shared_read.h"

#include "bridge/auth_session_errors.h"

namespace lumaro {

void SharedRead::join(fw::Responder responder) {
  std::optional<fw::Outcome> now;
  {
    std::lock_guard lock(mutex_);
    if (!outcome_ && !expired_) {
      waiting_.push_back(std::move(responder));
      return;
    }
    now = outcome_ ? *outcome_ : fw::Outcome::failure(auth_session::kTimedOut);
  }
  // Settling happens outside the lock, so a responder's work never holds up other joiners.
  responder.settle(std::move(*now));
}

void SharedRead::publish(fw::Outcome outcome) {
  std::vector<fw::Responder> waiting;
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return;
    outcome_ = outcome;
    waiting.swap(waiting_);
  }
  for (const auto& responder : waiting) responder.settle(outcome);
}

void SharedRead::expire() {
  std::vector<fw::Responder> waiting;
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return;
    expired_ = true;
    waiting.swap(waiting_);
  }
  for (const auto& responder : waiting) responder.reject(auth_session::kTimedOut);
}

}  // namespace lumaro
