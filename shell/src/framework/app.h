#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/channel.h"
#include "framework/command_router.h"
#include "framework/desktop.h"
#include "framework/events.h"
#include "framework/outbox.h"
#include "framework/runtime.h"
#include "framework/state_registry.h"
#include "framework/worker_pool.h"

namespace fw {

struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
};

// The application handle shared by commands and hooks: its state objects,
// event emission, channels and the two thread pools.
class App {
 public:
  App(AppInfo info, Runtime& runtime);

  const AppInfo& info() const { return info_; }
  StateRegistry& state() { return states_; }
  Runtime& runtime() { return runtime_; }
  EventHub& events() { return events_; }
  WorkerPool& async_pool() { return async_; }
  WorkerPool& blocking_pool() { return blocking_; }

  // The channel an argument names, belonging to the caller's document.
  std::optional<Channel> channel(const Caller& caller, const nlohmann::json& argument);
  // The load of the document a webview shows now.
  std::uint64_t page(const std::string& webview) const { return outbox_.page(webview).load; }
  // The webview shows a new document: the previous one's channels close and
  // what was queued for it is dropped. The previous page.
  PageRef new_page(const std::string& webview) { return outbox_.new_page(webview); }

  void set_desktop(Desktop* desktop) { desktop_ = desktop; }
  // The desktop services; a programming error when none was attached.
  Desktop& desktop();

  void set_router(std::unique_ptr<CommandRouter> router) { router_ = std::move(router); }
  const CommandRouter& router() const { return *router_; }
  void dispatch(Invocation invocation) { router_->dispatch(*this, std::move(invocation)); }

 private:
  AppInfo info_;
  Runtime& runtime_;
  StateRegistry states_;
  Outbox outbox_;
  EventHub events_;
  WorkerPool async_;
  WorkerPool blocking_;
  std::unique_ptr<CommandRouter> router_;
  Desktop* desktop_ = nullptr;
};

}  // namespace fw
