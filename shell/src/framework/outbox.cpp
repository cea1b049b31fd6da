#include "framework/outbox.h"

namespace fw {
namespace {

// At most this much text goes to a page in one delivery; a larger batch is
// handed over in several. Each delivery is a task of its own in the page, so
// the page's stream readers run between them, and buffers of this size are
// reused by the allocator instead of being mapped afresh, page fault by page
// fault.
constexpr std::size_t kBatchBytes = 4 * 1024 * 1024;

}  // namespace

void Outbox::push(const std::string& webview, const nlohmann::json& message) { push_text(webview, message.dump()); }

void Outbox::push_text(const std::string& webview, std::string message) {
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
  std::vector<std::string> queued;
  {
    std::lock_guard lock(mutex_);
    auto it = queues_.find(webview);
    if (it == queues_.end()) return;
    queued.swap(it->second);
  }
  // Everything in one turn of the main loop, so that a command's answer posted
  // after these messages still reaches the page after them.
  for (auto from = queued.begin(); from != queued.end();) {
    auto to = from;
    std::size_t size = 0;
    while (to != queued.end() && (to == from || size + to->size() < kBatchBytes)) size += (to++)->size();
    runtime_.deliver(webview, join(from, to));
    from = to;
  }
}

std::string Outbox::join(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) {
  std::size_t size = 2;
  for (auto it = from; it != to; ++it) size += it->size() + 1;
  std::string text;
  text.reserve(size);
  for (auto it = from; it != to; ++it) {
    text += it == from ? '[' : ',';
    text += *it;
  }
  text += ']';
  return text;
}

}  // namespace fw
