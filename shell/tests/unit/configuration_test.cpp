/*
 * Pins the shipped configuration: the content policy built from a host list, the single capability
 * the page gets, the command table with the thread each command runs on, and the app's identity
 * and window limits. The expected values are written out in full, so any change to the
 * configuration must be matched here.
 */
#include "app/configuration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/command_table.h"
#include "framework/builtin_commands.h"

namespace {

TEST(ContentPolicy, DirectivesInOrderWithNoRemoteScriptsAndNoPlatformConnections) {
  std::string policy = lumaro::content_policy({"models.dev", "logos.composio.dev", "stripe.com", "eu.i.posthog.com",
                                               "us.i.posthog.com", "https://www.browserbase.com"});
  EXPECT_EQ(policy,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
            "img-src 'self' data: blob: https://models.dev https://logos.composio.dev https://*.stripe.com; "
            "media-src 'self' data: blob:; worker-src 'self' blob:; "
            "connect-src 'self' ipc: http://ipc.localhost https://eu.i.posthog.com https://us.i.posthog.com; "
            "frame-src blob: https://www.browserbase.com; object-src 'none'; base-uri 'self'");
}

TEST(Capability, CoversOnlyTheMainTopDocumentAndGrantsExactlyTheTable) {
  auto configuration = lumaro::build_configuration();
  ASSERT_EQ(configuration.capabilities.size(), 1u);
  const auto& capability = configuration.capabilities[0];
  EXPECT_TRUE(capability.covers({"main", "main", "lumaro://localhost", true}));
  EXPECT_FALSE(capability.covers({"main", "main", "lumaro://localhost", false}));
  EXPECT_FALSE(capability.covers({"main", "interactive-tool-1", "lumaro://localhost", true}));
  EXPECT_FALSE(capability.covers({"main", "main", "null", true}));

  // Written out here, not derived from the table: a command added to the
  // table must be added here too before the page may call it.
  const std::set<std::string> expected = {
      "allow-get-platform-config", "allow-platform-request", "allow-cancel-platform-request", "allow-read-auth-session",
      "allow-write-auth-session", "allow-remove-auth-session", "allow-set-desktop-auth-request",
      "allow-clear-desktop-auth-request", "allow-mount-interactive-tool", "allow-update-interactive-tool",
      "allow-unmount-interactive-tool", "allow-resolve-interactive-tool-state", "allow-save-download",
      "allow-preview-download", "allow-capture-screenshot", "allow-start-dictation", "allow-window-action",
      "allow-set-native-appearance", "allow-open-external", "allow-set-agent-paused",
      // Of the framework's own operations only application information, events
      // and notifications: no dialogs, files, updates or window restyling.
      "app:allow-name", "app:allow-version", "app:allow-identifier", "event:allow-listen", "event:allow-unlisten",
      "event:allow-emit", "event:allow-emit-to", "plugin:notification:allow-is-permission-granted",
      "plugin:notification:allow-request-permission", "plugin:notification:allow-notify"};
  // Set equality fails the test on an extra permission as surely as on a missing one.
  EXPECT_EQ(capability.permissions, expected);
}

// emplace returns false on a repeated name, which reports a command listed twice before the map
// could hide the duplicate. Comparing the maps then checks the twenty names and each one's Runs
// value.
TEST(Capability, TheApplicationHasExactlyItsTwentyCommandsEachWhereItRuns) {
  using enum fw::Runs;
  const std::map<std::string, fw::Runs> expected = {{"get_platform_config", MainThread},
                                                    {"platform_request", Async},
                                                    {"cancel_platform_request", MainThread},
                                                    {"read_auth_session", Async},
                                                    {"write_auth_session", Async},
                                                    {"remove_auth_session", Async},
                                                    {"set_desktop_auth_request", MainThread},
                                                    {"clear_desktop_auth_request", MainThread},
                                                    {"mount_interactive_tool", Async},
                                                    {"update_interactive_tool", Async},
                                                    {"unmount_interactive_tool", Async},
                                                    {"resolve_interactive_tool_state", Async},
                                                    {"save_download", MainThread},
                                                    {"preview_download", MainThread},
                                                    {"capture_screenshot", Async},
                                                    {"start_dictation", Async},
                                                    {"window_action", MainThread},
                                                    {"set_native_appearance", MainThread},
                                                    {"open_external", MainThread},
                                                    {"set_agent_paused", MainThread}};
  std::map<std::string, fw::Runs> table;
  for (const auto& command : lumaro::application_commands()) {
    EXPECT_TRUE(table.emplace(command.name, command.runs).second) << "twice: " << command.name;
  }
  EXPECT_EQ(table, expected);
}

// The window opens the bundled index page and cannot shrink below 512 by 520.
TEST(Configuration, Identity) {
  auto c = lumaro::build_configuration();
  EXPECT_EQ(c.identity.name, "Lumaro");
  EXPECT_EQ(c.identity.version, "1.16.34");
  EXPECT_EQ(c.identity.identifier, "app.lumaro.desktop");
  EXPECT_EQ(c.window.url, "lumaro://localhost/index.html");
  EXPECT_EQ(c.window.min_width, 512);
  EXPECT_EQ(c.window.min_height, 520);
}

}  // namespace
