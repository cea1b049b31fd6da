#pragma once

#include <gio/gio.h>

#include <functional>
#include <optional>
#include <stop_token>

#include "framework/worker_pool.h"

namespace lumaro::linux_shell {

// A GCancellable that is cancelled when the worker pool running the calling
// thread stops (the application is closing), so that blocking GIO calls and
// waits on a pool thread give up instead of holding the process open. On any
// other thread it is never cancelled.
class StopCancellable {
 public:
  StopCancellable()
      : cancellable_(g_cancellable_new()),
        on_stop_(std::in_place, fw::WorkerPool::current_stop(),
                 [cancellable = cancellable_] { g_cancellable_cancel(cancellable); }) {}
  ~StopCancellable() {
    on_stop_.reset();
    g_object_unref(cancellable_);
  }
  StopCancellable(const StopCancellable&) = delete;
  StopCancellable& operator=(const StopCancellable&) = delete;

  GCancellable* get() const { return cancellable_; }
  bool cancelled() const { return g_cancellable_is_cancelled(cancellable_) != FALSE; }

 private:
  GCancellable* cancellable_;
  std::optional<std::stop_callback<std::function<void()>>> on_stop_;
};

}  // namespace lumaro::linux_shell
