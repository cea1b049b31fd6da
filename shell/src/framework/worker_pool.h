#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace fw {

// A fixed set of threads taking tasks in order. The async runtime and the
// blocking pool are two separate instances, so slow blocking work never
// starves asynchronous commands.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(std::function<void()> task);

  // The stop token of the pool thread calling this, so that a task that waits
  // long (a network transfer, a question to the user) can give up when its
  // pool goes; a token that never stops on any other thread.
  static std::stop_token current_stop();

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::jthread> threads_;
};

}  // namespace fw
