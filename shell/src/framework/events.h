#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "framework/outbox.h"

namespace fw {

// Native events: which webview listens to which event, and emission to every
// listening webview or to one. A webview that does not listen receives nothing.
class EventHub {
 public:
  explicit EventHub(Outbox& outbox) : outbox_(outbox) {}

  void listen(const std::string& webview, const std::string& event, std::int64_t id);
  void unlisten(const std::string& webview, const std::string& event, std::int64_t id);
  void forget(const std::string& webview);

  void emit(const std::string& event, const nlohmann::json& payload);
  void emit_to(const std::string& webview, const std::string& event, const nlohmann::json& payload);

 private:
  std::vector<std::string> listeners_of(const std::string& event, const std::string* only) const;

  Outbox& outbox_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::set<std::int64_t>> listeners_;
};

}  // namespace fw
