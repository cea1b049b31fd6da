/*
 * Builds the application handle and guards access to the attached desktop services.
 */
#include "framework/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace fw {

// Members are built in declaration order, so outbox_ exists before events_ receives it. The async
// pool gets at least two threads even when hardware_concurrency reports zero; the blocking pool
// gets four.
App::App(AppInfo info, Runtime& runtime)
    : info_(std::move(info)),
      runtime_(runtime),
      outbox_(runtime),
      events_(outbox_),
      async_(std::max(2u, std::thread::hardware_concurrency())),
      blocking_(4) {}

Desktop& App::desktop() {
  if (desktop_ == nullptr) {
    std::fprintf(stderr, "fatal: no desktop services attached\n");
    std::abort();
  }
  return *desktop_;
}

std::optional<Channel> App::channel(const Caller& caller, const nlohmann::json& argument) {
  auto id = Channel::id_from(argument);
  // An argument that names no channel yields no channel instead of an error. A found channel is
  // bound to the caller's webview and page.
  if (!id) return std::nullopt;
  return Channel(outbox_, {caller.webview, caller.page}, *id);
}

}  // namespace fw
