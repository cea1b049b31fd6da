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
    first = queue(webview, std::move(message));
  }
  if (first) runtime_.post_main([this, webview] { flush(webview); });
}

bool Outbox::push_to_page(const PageRef& page, std::string message) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    auto load = loads_.find(page.webview);
    if ((load == loads_.end() ? 0 : load->second) != page.load) return false;
    first = queue(page.webview, std::move(message));
  }
  if (first) runtime_.post_main([this, webview = page.webview] { flush(webview); });
  return true;
}

// With the lock held: true when the queue was empty, so a flush is due.
bool Outbox::queue(const std::string& webview, std::string message) {
  auto& queue = queues_[webview];
  bool first = queue.empty();
  queue.push_back(std::move(message));
  return first;
}

PageRef Outbox::page(const std::string& webview) const {
  std::lock_guard lock(mutex_);
  auto load = loads_.find(webview);
  return {webview, load == loads_.end() ? 0 : load->second};
}

PageRef Outbox::new_page(const std::string& webview) {
  std::lock_guard lock(mutex_);
  std::uint64_t& load = loads_[webview];
  PageRef previous{webview, load++};
  if (auto it = queues_.find(webview); it != queues_.end()) it->second.clear();
  return previous;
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
