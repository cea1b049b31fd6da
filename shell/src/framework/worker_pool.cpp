/*
 * Runs posted tasks in FIFO order on a fixed set of jthreads that share one mutex-guarded deque:
 * post appends a task and wakes one thread, and work takes tasks from the front. Destruction
 * requests stop on every thread and wakes them all. Tasks still queued at that point run before
 * each thread's wait reports the queue empty and the jthreads join.
 */
#include "framework/worker_pool.h"

#include <cstdio>
#include <exception>

namespace fw {
namespace {

thread_local std::stop_token g_current_stop;

}  // namespace

std::stop_token WorkerPool::current_stop() { return g_current_stop; }

WorkerPool::WorkerPool(unsigned threads) {
  // Zero becomes one, so posted tasks always have a thread to run them.
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this](std::stop_token stop) { work(stop); });
  }
}

WorkerPool::~WorkerPool() {
  for (auto& thread : threads_) thread.request_stop();
  ready_.notify_all();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::work(std::stop_token stop) {
  g_current_stop = stop;
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      if (!ready_.wait(lock, stop, [this] { return !tasks_.empty(); })) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "background task failed: %s\n", error.what());
    }
  }
}

}  // namespace fw
