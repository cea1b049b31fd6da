#include "framework/outbox.h"

namespace fw {

void Outbox::push(const std::string& webview, nlohmann::json message) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    auto& queue = queues_[webview];
    first = queue.empty();
    queue.push_back(std::move(message));
  }
  if (first) runtime_.post_main([this, webview] { flush(webview); });
}

void Outbox::flush(const std::string& webview) {
  std::vector<nlohmann::json> batch;
  {
    std::lock_guard lock(mutex_);
    auto it = queues_.find(webview);
    if (it == queues_.end()) return;
    batch.swap(it->second);
  }
  if (!batch.empty()) runtime_.deliver(webview, nlohmann::json(std::move(batch)));
}

}  // namespace fw
