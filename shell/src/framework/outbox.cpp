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
    if (load_of(page.webview) != page.load) return false;
    first = queue(page.webview, std::move(message));
  }
  if (first) runtime_.post_main([this, webview = page.webview] { flush(webview); });
  return true;
}

// With the lock held: true when a flush is due, the queue having been empty
// with nothing in flight (otherwise a flush is already on its way, or the
// page taking its delivery brings one).
bool Outbox::queue(const std::string& webview, std::string message) {
  auto& queue = queues_[webview];
  bool first = queue.messages.empty() && queue.in_flight == 0;
  queue.messages.push_back(std::move(message));
  return first;
}

// With the lock held.
std::uint64_t Outbox::load_of(const std::string& webview) const {
  auto load = loads_.find(webview);
  return load == loads_.end() ? 0 : load->second;
}

PageRef Outbox::page(const std::string& webview) const {
  std::lock_guard lock(mutex_);
  return {webview, load_of(webview)};
}

PageRef Outbox::new_page(const std::string& webview) {
  std::lock_guard lock(mutex_);
  std::uint64_t& load = loads_[webview];
  PageRef previous{webview, load++};
  // The previous document's deliveries no longer hold the new one's back.
  if (auto it = queues_.find(webview); it != queues_.end()) it->second = Queue{};
  return previous;
}

void Outbox::after_queued(const std::string& webview, const std::function<void()>& task) {
  flush(webview, true);
  task();
}

void Outbox::flush(const std::string& webview, bool alongside) {
  std::vector<std::string> queued;
  std::vector<std::size_t> ends;  // where each delivery's messages end
  std::uint64_t load = 0;
  {
    std::lock_guard lock(mutex_);
    auto it = queues_.find(webview);
    if (it == queues_.end() || it->second.messages.empty() || (it->second.in_flight > 0 && !alongside)) return;
    queued.swap(it->second.messages);
    std::size_t size = 0;
    for (std::size_t i = 0; i < queued.size(); ++i) {
      if (i > 0 && size + queued[i].size() >= kBatchBytes) {
        ends.push_back(i);
        size = 0;
      }
      size += queued[i].size();
    }
    ends.push_back(queued.size());
    // Counted before any is handed over: a page may take one before the next goes.
    it->second.in_flight += ends.size();
    load = load_of(webview);
  }
  // Everything in one turn of the main loop, so that a command's answer posted
  // after these messages still reaches the page after them.
  std::size_t from = 0;
  for (std::size_t to : ends) {
    runtime_.deliver(webview, join(queued.begin() + from, queued.begin() + to),
                     [this, webview, load] { delivered(webview, load); });
    from = to;
  }
}

void Outbox::delivered(const std::string& webview, std::uint64_t load) {
  bool due = false;
  {
    std::lock_guard lock(mutex_);
    auto it = queues_.find(webview);
    if (it == queues_.end() || load_of(webview) != load || it->second.in_flight == 0) return;
    due = --it->second.in_flight == 0 && !it->second.messages.empty();
  }
  if (due) flush(webview);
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
