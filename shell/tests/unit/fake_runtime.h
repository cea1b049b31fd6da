/*
 * Stands in for the framework runtime in unit tests. Main-thread tasks queue until the test calls
 * turn, delayed tasks are only recorded with their delay, and each delivered batch is parsed as
 * JSON and kept with its webview label.
 */
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/runtime.h"

// Collects main-thread tasks so a test decides when the "main loop" turns.
class FakeRuntime : public fw::Runtime {
 public:
  void post_main(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void post_main_after(std::chrono::milliseconds delay, std::function<void()> task) override {
    timed.emplace_back(delay, std::move(task));
  }
  void deliver(const std::string& webview, std::string batch) override {
    deliveries.emplace_back(webview, nlohmann::json::parse(batch));
  }
  void turn() {
    // Taking the whole queue first means a task posted while this turn runs waits for the next
    // turn. The clear leaves the moved-from deque in a known empty state.
    auto now = std::move(tasks);
    tasks.clear();
    for (auto& task : now) task();
  }

  std::deque<std::function<void()>> tasks;
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timed;
  std::vector<std::pair<std::string, nlohmann::json>> deliveries;
};
