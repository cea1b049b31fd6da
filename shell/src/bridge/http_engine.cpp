/*
 * Drives HTTP transfers through one libcurl multi handle on a single worker thread, which the
 * first start launches. start hands a Transfer over through the mutex-guarded incoming list and
 * wakes the poll. Each pass of run adopts new transfers, ends cancelled or idle ones, performs,
 * forwards what was read, and collects completed ones. Every transfer leaves through finish, which
 * detaches and frees it and only then tells its sink. stop refuses further transfers and ends the
 * thread, which cancels whatever is still running.
 */
#include "bridge/http_engine.h"

#include <algorithm>

namespace lumaro {
namespace {

constexpr int kLongestWaitMs = 1000;

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

CURLM* new_multi() {
  // As a function-local static, curl_global_init runs once, before the first multi handle, even
  // when several threads get here.
  static CurlGlobal global;
  return curl_multi_init();
}

std::string timeout_text(std::chrono::milliseconds idle) {
  return "Operation timed out: no data received for " + std::to_string(idle.count()) + " milliseconds";
}

}  // namespace

HttpEngine::HttpEngine(HttpTimeouts timeouts) : timeouts_(timeouts), multi_(new_multi()) {}

HttpEngine::~HttpEngine() {
  stop();
  curl_multi_cleanup(multi_);
}

void HttpEngine::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  // Consumes the once flag if start never ran, so a later start cannot launch the thread after
  // stop.
  std::call_once(started_, [] {});  // no thread starts after this
  if (thread_.joinable()) {
    thread_.request_stop();
    wake();
    thread_.join();
  }
}

void HttpEngine::start(std::unique_ptr<Transfer> transfer) {
  std::call_once(started_, [this] { thread_ = std::jthread([this](std::stop_token stop) { run(stop); }); });
  // A cancel from any thread wakes the poll, so sweep sees it without waiting out the full wait.
  transfer->cancel().on_change([this] { wake(); });
  std::unique_ptr<Transfer> refused;
  {
    std::lock_guard lock(mutex_);
    // Checked under the same mutex that stop sets the flag under, so a transfer is either queued
    // before stop or refused.
    if (stopped_)
      refused = std::move(transfer);
    else
      incoming_.push_back(std::move(transfer));
  }
  if (refused) {
    // The wake callback is cleared before the transfer is freed, since the callback captures this
    // engine.
    refused->cancel().on_change(nullptr);
    auto sink = refused->release_sink();
    refused.reset();
    sink->finish("Request cancelled");
    return;
  }
  wake();
}

void HttpEngine::run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    adopt();
    sweep();
    int still_running = 0;
    curl_multi_perform(multi_, &still_running);
    forward();
    collect();
    // Sleeps for at most wait_ms unless libcurl sees activity or wake is called.
    curl_multi_poll(multi_, nullptr, 0, wait_ms(), nullptr);
  }
  // Transfers queued just before stop are adopted too, so each of them reaches finish and its sink
  // is told.
  adopt();
  while (!running_.empty()) finish(running_.size() - 1, "Request cancelled");
}

void HttpEngine::adopt() {
  std::vector<std::unique_ptr<Transfer>> arrived;
  {
    std::lock_guard lock(mutex_);
    arrived.swap(incoming_);
  }
  for (auto& transfer : arrived) {
    running_.push_back(std::move(transfer));
    // A transfer that already carries a failure is never handed to libcurl; it ends with that
    // text.
    if (running_.back()->failure()) {
      finish(running_.size() - 1, running_.back()->failure());  // refused before sending
    } else {
      curl_multi_add_handle(multi_, running_.back()->handle());
    }
  }
}

// Ends transfers that were cancelled or heard nothing for the idle timeout.
void HttpEngine::sweep() {
  const auto now = Clock::now();
  // Walking backwards keeps the remaining indices valid while finish erases entries.
  for (std::size_t i = running_.size(); i-- > 0;) {
    const Transfer& transfer = *running_[i];
    if (transfer.cancel().cancelled()) {
      finish(i, "Request cancelled");
    } else if (now - transfer.last_activity() >= timeouts_.idle) {
      // Example: with a 30 s idle timeout, a transfer last active 30 s ago ends with the timeout
      // text.
      finish(i, timeout_text(timeouts_.idle));
    }
  }
}

// Sends what each transfer read in this pass, as soon as libcurl returns.
void HttpEngine::forward() {
  for (std::size_t i = running_.size(); i-- > 0;) {
    // A flush that fails ends the transfer with the failure text it recorded.
    if (!running_[i]->flush()) finish(i, running_[i]->failure());
  }
}

void HttpEngine::collect() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    // Only completion messages are handled, and a handle not found among running transfers is
    // skipped.
    if (message->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(running_.begin(), running_.end(),
                           [&](const auto& transfer) { return transfer->handle() == message->easy_handle; });
    if (it == running_.end()) continue;
    std::size_t index = static_cast<std::size_t>(it - running_.begin());
    finish(index, running_[index]->outcome(message->data.result));
  }
}

int HttpEngine::wait_ms() const {
  long curl_wait = -1;
  curl_multi_timeout(multi_, &curl_wait);
  // Example: libcurl asks for 5000 ms and the wait is capped at 1000; -1, meaning no timer, also
  // gives 1000.
  long wait = curl_wait < 0 ? kLongestWaitMs : std::min<long>(curl_wait, kLongestWaitMs);
  const auto now = Clock::now();
  for (const auto& transfer : running_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(transfer->last_activity() + timeouts_.idle - now);
    // Waking one millisecond after the earliest idle deadline lets sweep see the full idle time as
    // passed, and a deadline already past gives 0. Example: 250 ms left gives 251.
    wait = std::min<long>(wait, std::max<long>(0, left.count() + 1));
  }
  return static_cast<int>(wait);
}

void HttpEngine::finish(std::size_t index, std::optional<std::string> error) {
  std::unique_ptr<Transfer> transfer = std::move(running_[index]);
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
  curl_multi_remove_handle(multi_, transfer->handle());
  // After this, a later cancel no longer calls into the engine for this transfer.
  transfer->cancel().on_change(nullptr);
  // The sink is taken out first so that it outlives the transfer's destruction.
  auto sink = transfer->release_sink();
  transfer.reset();  // the connection is closed before the caller hears of the end
  sink->finish(std::move(error));
}

}  // namespace lumaro
