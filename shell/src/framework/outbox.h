#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/runtime.h"

namespace fw {

// Messages for the pages, queued from any thread. Everything queued for one
// webview before the main loop gets to it is delivered in one call, in order.
class Outbox {
 public:
  explicit Outbox(Runtime& runtime) : runtime_(runtime) {}

  void push(const std::string& webview, nlohmann::json message);

 private:
  void flush(const std::string& webview);

  Runtime& runtime_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::vector<nlohmann::json>> queues_;
};

}  // namespace fw
