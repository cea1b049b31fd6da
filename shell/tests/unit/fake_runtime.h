#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "framework/runtime.h"

// Collects main-thread tasks so a test decides when the "main loop" turns.
class FakeRuntime : public fw::Runtime {
 public:
  // May be called from any thread; everything else on the test's thread.
  void post_main(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
  }
  void post_main_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    timed.emplace_back(delay, std::move(task));
  }
  // The page takes each batch at once unless `hold` is set; held batches are
  // taken, oldest first, by take().
  void deliver(const std::string& webview, std::string batch, std::function<void()> delivered) override {
    deliveries.emplace_back(webview, nlohmann::json::parse(batch));
    if (hold) {
      held.push_back(std::move(delivered));
    } else {
      delivered();
    }
  }
  void take() {
    auto delivered = std::move(held.front());
    held.pop_front();
    delivered();
  }
  void turn() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard lock(mutex);
      now.swap(tasks);
    }
    for (auto& task : now) task();
  }

  std::mutex mutex;
  std::deque<std::function<void()>> tasks;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timed;
  std::vector<std::pair<std::string, nlohmann::json>> deliveries;
  bool hold = false;
  std::deque<std::function<void()>> held;
};
