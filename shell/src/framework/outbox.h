#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/runtime.h"

namespace fw {

// Messages for the pages, queued from any thread. Everything queued for one
// webview before the main loop gets to it is delivered in one call, in order.
// Messages are serialised by the thread that sends them, so the main thread
// only joins texts.
class Outbox {
 public:
  explicit Outbox(Runtime& runtime) : runtime_(runtime) {}

  void push(const std::string& webview, const nlohmann::json& message);
  // A message already serialised as one JSON value.
  void push_text(const std::string& webview, std::string message);

 private:
  void flush(const std::string& webview);
  static std::string join(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to);

  Runtime& runtime_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::vector<std::string>> queues_;
};

}  // namespace fw
