/*
 * Implements the cancel cell. The writer sets the flag and then calls the wake callback, which the
 * reader may replace at any time under the cell's mutex.
 */
#include "bridge/cancel_signal.h"

namespace lumaro {

void CancelSignal::Reader::on_change(std::function<void()> wake) const {
  std::lock_guard lock(cell_->mutex);
  cell_->wake = std::move(wake);
}

void CancelSignal::Writer::cancel() const {
  if (!cell_) return;
  // The flag is stored before wake runs, so the woken side's acquire load sees cancelled() as
  // true.
  cell_->set.store(true, std::memory_order_release);
  std::function<void()> wake;
  {
    std::lock_guard lock(cell_->mutex);
    // Copied under the lock and called after it, so the callback may itself call on_change without
    // deadlock.
    wake = cell_->wake;
  }
  if (wake) wake();
}

std::pair<CancelSignal::Writer, CancelSignal::Reader> CancelSignal::make() {
  auto cell = std::make_shared<Cell>();
  return {Writer(cell), Reader(cell)};
}

}  // namespace lumaro
