/*
 * Runs timed tasks on a dedicated jthread. at inserts into a time-ordered multimap and notifies;
 * run sleeps until the earliest instant, then takes tasks off in order and calls each one with the
 * lock released.
 */
#include "bridge/deadline_timer.h"

#include <cstdio>
#include <exception>

namespace lumaro {

DeadlineTimer::DeadlineTimer() : thread_([this](std::stop_token stop) { run(stop); }) {}

DeadlineTimer::~DeadlineTimer() {
  // The jthread joins in its own destructor, after this body; the stop request is what lets run
  // leave its loop.
  thread_.request_stop();
  changed_.notify_all();
}

void DeadlineTimer::at(Clock::time_point when, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.emplace(when, std::move(task));
  }
  changed_.notify_all();
}

void DeadlineTimer::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  // Tasks still queued when stop is requested are dropped without running.
  while (!stop.stop_requested()) {
    if (tasks_.empty()) {
      // The stop_token overload also returns on a stop request, and the loop condition then ends
      // the thread.
      changed_.wait(lock, stop, [this] { return !tasks_.empty(); });
      continue;
    }
    auto first = tasks_.begin()->first;
    if (Clock::now() < first) {
      // Wakes early when a sooner task arrives.
      changed_.wait_until(lock, stop, first, [this, first] { return tasks_.begin()->first < first; });
      continue;
    }
    auto task = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
    // The lock is released while the task runs, so a task may call at without deadlock.
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      // A throwing task is logged and skipped so that the thread keeps serving later deadlines.
      std::fprintf(stderr, "deadline task failed: %s\n", error.what());
    }
    lock.lock();
  }
}

}  // namespace lumaro
