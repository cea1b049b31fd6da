#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/runtime.h"

namespace fw {

// One document shown in a webview: the webview's label and the number of the
// load that brought the document (counted per webview from 1).
struct PageRef {
  std::string webview;
  std::uint64_t load = 0;
};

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
  // A message for one document only: false, and dropped, when that document
  // is no longer the one its webview shows.
  bool push_to_page(const PageRef& page, std::string message);

  // The document the webview shows now.
  PageRef page(const std::string& webview) const;
  // The webview shows a new document: what was queued for the previous one is
  // dropped, and messages for it are refused from now on. The previous page.
  PageRef new_page(const std::string& webview);

 private:
  void flush(const std::string& webview);
  static std::string join(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to);

  bool queue(const std::string& webview, std::string message);

  Runtime& runtime_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::vector<std::string>> queues_;
  std::unordered_map<std::string, std::uint64_t> loads_;
};

}  // namespace fw
