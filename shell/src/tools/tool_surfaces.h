#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace lumaro {

// Mounted tool surfaces and the tool state requests awaiting an answer.
class ToolSurfaces {
 public:
  // Answers a pending state request as unavailable.
  using Unavailable = std::function<void()>;

  // Forgets every surface and answers every pending request as unavailable.
  void clear();

  void add_pending(const std::string& token, Unavailable answer);
  std::size_t surface_count();
  std::size_t pending_count();

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> surfaces_;  // surface id -> webview label
  std::unordered_map<std::string, Unavailable> pending_;
};

}  // namespace lumaro
