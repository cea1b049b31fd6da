#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/identity.h"
#include "framework/capability.h"
#include "framework/command.h"
#include "framework/shell_config.h"
#include "framework/updater/updater.h"

namespace lumaro {

inline constexpr const char* kProductName = "Lumaro";
inline constexpr const char* kVersion = "1.16.34";

using UpdaterSettings = fw::updater::Settings;

struct PolicyHosts {
  std::string model_logo_host;
  std::string connector_logo_host;
  std::string payment_domain;
  std::string analytics_eu;
  std::string analytics_us;
  std::string remote_browser_origin;
};

// The whole configuration of the shell, fixed at build time.
struct Configuration {
  fw::AppInfo identity;
  std::string description;
  fw::WindowConfig window;
  std::string content_policy;
  std::optional<UpdaterSettings> updater;  // the plugin section's "updater" entry
  std::span<const std::uint8_t> assets;
  std::vector<fw::CommandSpec> commands;
  std::vector<fw::Capability> capabilities;
};

std::string content_policy(const PolicyHosts& hosts);
// The one capability: every given command, for the main webview's top
// document of the application's own origin.
fw::Capability main_capability(const std::vector<fw::CommandSpec>& commands);
Configuration build_configuration(std::span<const std::uint8_t> assets = {});

}  // namespace lumaro
