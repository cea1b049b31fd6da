/*
 * Builds the shell's fixed configuration: identity, the main window's size and look, the content
 * security policy text, the optional updater, the embedded assets, the command list and the one
 * capability derived from that list. The framework's built-in commands are appended after the
 * application's own, so the capability is built over both.
 */
#include "app/configuration.h"

#include "app/command_table.h"
#include "common/build_settings.h"
#include "framework/builtin_commands.h"

namespace lumaro {

std::string content_policy(const PolicyHosts& h) {
  const std::vector<std::string> directives = {
      "default-src 'self'",
      "script-src 'self'",
      "style-src 'self' 'unsafe-inline'",
      "font-src 'self' data:",
      "img-src 'self' data: blob: https://" + h.model_logo_host + " https://" + h.connector_logo_host + " https://*." +
          h.payment_domain,
      "media-src 'self' data: blob:",
      "worker-src 'self' blob:",
      "connect-src 'self' ipc: http://ipc.localhost https://" + h.analytics_eu + " https://" + h.analytics_us,
      "frame-src blob: " + h.remote_browser_origin,
      "object-src 'none'",
      "base-uri 'self'",
  };
  std::string policy;
  // A separator goes only between directives: the eleven directives give ten "; " separators and
  // none after the last, e.g. two directives "a" and "b" give "a; b".
  for (std::size_t i = 0; i < directives.size(); ++i) policy += directives[i] + (i + 1 < directives.size() ? "; " : "");
  return policy;
}

// Each command handed in gets its allow permission from fw::allow_permission, scoped to the main
// window and webview labels and the app origin; build_configuration passes the full list,
// built-ins included.
fw::Capability main_capability(const std::vector<fw::CommandSpec>& commands) {
  fw::Capability capability{"main-capability", kMainLabel, kMainLabel, kAppOrigin, {}};
  for (const auto& command : commands) capability.permissions.insert(fw::allow_permission(command));
  return capability;
}

Configuration build_configuration(std::span<const std::uint8_t> assets) {
  Configuration c;
  c.identity = {kProductName, kVersion, kBundleIdentifier};
  c.description = "Lumaro desktop application";
  c.window.label = kMainLabel;
  c.window.webview_label = kMainLabel;
  c.window.title = "Lumaro";
  c.window.width = 1040;
  c.window.height = 760;
  c.window.min_width = 512;
  c.window.min_height = 520;
  c.window.url = std::string(kAppOrigin) + "/index.html";
  c.window.background = {252, 252, 252};
  c.window.overlay_title_bar = true;
  c.window.controls_x = 14;
  c.window.controls_y = 24;
  c.window.developer_tools = build::kDeveloperTools;
  c.window.frame_origins = {build::kRemoteBrowserOrigin};
  c.content_policy = content_policy({build::kModelLogoHost, build::kConnectorLogoHost, build::kPaymentDomain,
                                     build::kAnalyticsHostEu, build::kAnalyticsHostUs, build::kRemoteBrowserOrigin});
  // The updater is set only when the build carries a non-empty public key; otherwise updater stays
  // empty, and the menu later shows "Check for Updates…" disabled.
  if (*build::kUpdatePublicKey != '\0')
    c.updater = UpdaterSettings{{build::kUpdateEndpoint}, build::kUpdatePublicKey, true};
  c.assets = assets;
  c.commands = application_commands();
  for (auto& command : fw::builtin_commands()) c.commands.push_back(std::move(command));
  // Must come after the built-in append above, or the capability would lack permissions for the
  // built-in commands.
  c.capabilities = {main_capability(c.commands)};
  return c;
}

}  // namespace lumaro
