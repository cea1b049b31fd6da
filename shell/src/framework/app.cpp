#include "framework/app.h"

#include <algorithm>
#include <thread>

namespace fw {

App::App(AppInfo info, Runtime& runtime)
    : info_(std::move(info)),
      runtime_(runtime),
      outbox_(runtime),
      events_(outbox_),
      async_(std::max(2u, std::thread::hardware_concurrency())),
      blocking_(4) {}

std::optional<Channel> App::channel(const std::string& webview, const nlohmann::json& argument) {
  auto id = Channel::id_from(argument);
  if (!id) return std::nullopt;
  return Channel(outbox_, webview, *id);
}

}  // namespace fw
