#include "app/configuration.h"

#include <gtest/gtest.h>

#include <set>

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

  std::set<std::string> expected;
  for (const auto& command : configuration.commands) expected.insert(fw::allow_permission(command));
  EXPECT_EQ(capability.permissions, expected);
  for (const auto& permission : capability.permissions) EXPECT_EQ(permission.find("deny-"), std::string::npos);
  // Of the framework's own operations only application information, events and
  // notifications are granted: no dialogs, files or window restyling.
  for (const auto& command : fw::builtin_commands()) {
    EXPECT_TRUE(command.scope == "app" || command.scope == "event" || command.scope == "plugin:notification")
        << command.scope;
  }
}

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
