/*
 * Unit tests for the shell's window commands and menu. They check which link strings are handed on
 * and in what normalised form, and that window action and colour scheme names must match exactly.
 * They also cover the pause item's label, which menu ids become events for the web page, and when
 * the update item is enabled. The menu tests use a fw::App wired to a fake runtime and a desktop
 * stub that accepts a label only for the agent/pause path.
 */
#include "app/window_commands.h"

#include <gtest/gtest.h>

#include "app/menu.h"
#include "fake_runtime.h"

namespace {

TEST(ExternalLink, AcceptsOnlyWebAndMailAddressesInNormalisedForm) {
  struct Case {
    const char* input;
    std::optional<std::string> handed_over;
  };
  const Case cases[] = {
      {"HTTPS://Example.COM/a b?q=1", "https://example.com/a%20b?q=1"},
      {"http://example.com", "http://example.com/"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"mailto:", "mailto:"},
      {"file:///etc/passwd", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"ftp://example.com/x", std::nullopt},
      {"app.lumaro.desktop://auth/complete", std::nullopt},
      {"/relative/path", std::nullopt},
      {"", std::nullopt},
  };
  // Each failure prints its input, and nullopt means the string is refused. The accepted cases
  // show the scheme and host lower-cased, a space turned into %20 and a bare host given a trailing
  // slash.
  for (const auto& c : cases) EXPECT_EQ(lumaro::external_link(c.input), c.handed_over) << c.input;
}

TEST(WindowCommandNames, AreExactAndCaseSensitive) {
  EXPECT_EQ(lumaro::window_action_named("toggleMaximize"), fw::WindowAction::ToggleMaximize);
  EXPECT_EQ(lumaro::window_action_named("startDragging"), fw::WindowAction::StartDragging);
  EXPECT_FALSE(lumaro::window_action_named("togglemaximize"));
  EXPECT_FALSE(lumaro::window_action_named("maximize"));
  EXPECT_EQ(lumaro::color_scheme_named("system"), fw::ColorScheme::System);
  EXPECT_FALSE(lumaro::color_scheme_named("Dark"));
  EXPECT_FALSE(lumaro::color_scheme_named(""));
}

// A desktop whose menu may or may not have the pause item.
class MenuDesktop : public fw::Desktop {
 public:
  bool has_pause = true;
  std::string label;
  std::optional<std::string> window_action(const std::string&, fw::WindowAction) override { return {}; }
  bool set_color_scheme(const std::string&, fw::ColorScheme, std::string&) override { return false; }
  bool set_menu_label(const std::vector<std::string>& path, const std::string& text) override {
    // Any other path, or a menu without the pause item, reports failure so the caller's error path
    // can be checked.
    if (!has_pause || path != std::vector<std::string>{"agent", "pause"}) return false;
    label = text;
    return true;
  }
  std::optional<std::string> open_uri(const std::string&) override { return {}; }
};

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() { app.set_desktop(&desktop); }
  FakeRuntime runtime;
  MenuDesktop desktop;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
};

TEST_F(MenuTest, PauseItemTextFollowsThePausedState) {
  // Setting paused twice in a row gives the same label both times, then false switches it back.
  for (auto [paused, text] : {std::pair{true, "Resume Agent"}, {true, "Resume Agent"}, {false, "Pause Agent"}}) {
    EXPECT_EQ(lumaro::menu::set_agent_paused(app, paused), std::nullopt);
    EXPECT_EQ(desktop.label, text);
  }
  desktop.has_pause = false;
  // When the desktop cannot relabel the item, the failure comes back as this message instead of
  // nullopt.
  EXPECT_EQ(lumaro::menu::set_agent_paused(app, true), "The Agent menu is unavailable.");
}

TEST_F(MenuTest, OnlyTheFiveWebActionsBecomeEvents) {
  app.events().listen("main", "lumaro-menu-action", 1);
  for (const char* id :
       {"about", "updates", "system.copy", "pause", "unknown", "search", "settings", "new-side-chat"}) {
    EXPECT_EQ(lumaro::menu::dispatch(app, id), std::nullopt) << id;
  }
  // Events wait until the runtime turns. All five then arrive together in a single delivery, in
  // dispatch order, and the other ids dispatch without error but add nothing.
  runtime.turn();
  ASSERT_EQ(runtime.deliveries.size(), 1u);
  std::vector<std::string> actions;
  for (const auto& message : runtime.deliveries[0].second) actions.push_back(message["payload"]["action"]);
  EXPECT_EQ(actions, (std::vector<std::string>{"about", "pause", "search", "settings", "new-side-chat"}));
}

TEST_F(MenuTest, UpdateItemIsEnabledOnlyWithAnUpdater) {
  for (bool updater : {true, false}) {
    auto menu = lumaro::menu::build(app, updater);
    // The item keeps its place as the second child of the first menu with and without an updater;
    // only its enabled flag differs.
    ASSERT_EQ(menu.size(), 4u);
    EXPECT_EQ(menu[0].children[1].id, "updates");
    EXPECT_EQ(menu[0].children[1].enabled, updater);
  }
}

}  // namespace
