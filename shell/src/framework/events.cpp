/*
 * Maps each (webview, event) pair to the set of listener ids, guarded by a mutex. Emission first
 * copies the matching webviews under the lock. It then pushes one event message to the outbox for
 * each webview, outside EventHub's lock.
 */
#include "framework/events.h"

namespace fw {

void EventHub::listen(const std::string& webview, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mutex_);
  // Several ids for one pair still produce only one message per emission, because listeners_of
  // yields each key once.
  listeners_[{webview, event}].insert(id);
}

void EventHub::unlisten(const std::string& webview, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mutex_);
  auto it = listeners_.find({webview, event});
  if (it == listeners_.end()) return;
  it->second.erase(id);
  // An empty id set is removed, so a key exists only while at least one id listens.
  if (it->second.empty()) listeners_.erase(it);
}

void EventHub::forget(const std::string& webview) {
  std::lock_guard lock(mutex_);
  // Drops every event subscription of that webview at once.
  std::erase_if(listeners_, [&](const auto& entry) { return entry.first.first == webview; });
}

std::vector<std::string> EventHub::listeners_of(const std::string& event, const std::string* only) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> webviews;
  for (const auto& [key, ids] : listeners_) {
    // When only is null, every listening webview matches; otherwise just that one.
    if (key.second == event && (only == nullptr || key.first == *only)) webviews.push_back(key.first);
  }
  return webviews;
}

void EventHub::emit(const std::string& event, const nlohmann::json& payload) {
  for (const auto& webview : listeners_of(event, nullptr)) {
    outbox_.push(webview, {{"kind", "event"}, {"event", event}, {"payload", payload}});
  }
}

void EventHub::emit_to(const std::string& webview, const std::string& event, const nlohmann::json& payload) {
  // A webview that does not listen to the event gets nothing, because the target list is then
  // empty.
  for (const auto& target : listeners_of(event, &webview)) {
    outbox_.push(target, {{"kind", "event"}, {"event", event}, {"payload", payload}});
  }
}

}  // namespace fw
