/*
 * Tests the app's hook functions against a real fw::App that is wired to FakeRuntime. Each test
 * calls one hook directly with a hand-built event and, where the hook posts work, turns the fake
 * main loop. It then checks the visible effects: text on stderr, requests pending in ToolSurfaces,
 * and event batches delivered to listening webviews.
 */
#include "app/hooks.h"

#include <gtest/gtest.h>

#include "fake_runtime.h"
#include "tools/tool_surfaces.h"

namespace {

class HooksTest : public ::testing::Test {
 protected:
  // The hooks fetch ToolSurfaces from app state, so it must be managed before any test calls them.
  HooksTest() { app.state().manage(std::make_shared<lumaro::ToolSurfaces>()); }
  FakeRuntime runtime;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
};

TEST_F(HooksTest, OpenedUrlsAreHandledOneByOneAndAFailureDoesNotStopTheRest) {
  std::vector<std::string> seen;
  testing::internal::CaptureStderr();
  lumaro::hooks::run_event(app, {fw::RunEvent::Kind::Opened, {"app.lumaro.desktop://a", "app.lumaro.desktop://b"}},
                           [&seen](fw::App&, const std::string& url) -> std::optional<std::string> {
                             seen.push_back(url);
                             // The first URL fails and the second succeeds, so the test shows that
                             // the failure is written to stderr and the loop still reaches the
                             // next URL.
                             if (seen.size() == 1) return "no pending sign-in";
                             return std::nullopt;
                           });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to handle app.lumaro.desktop://a: no pending sign-in\n");
  EXPECT_EQ(seen, (std::vector<std::string>{"app.lumaro.desktop://a", "app.lumaro.desktop://b"}));
}

TEST_F(HooksTest, OnlyTheMainWindowsDestructionClearsToolSurfaces) {
  auto& surfaces = app.state().get<lumaro::ToolSurfaces>();
  int unavailable = 0;
  auto label = surfaces.insert("<p>tool</p>", "notes");
  auto message = lumaro::parse_state_message(R"({"channel":"notes","request":{"operation":"get","id":"r1"}})");
  ASSERT_TRUE(message);
  // The responder counts how often the pending request is answered, so the test can check that
  // clearing answers it exactly once.
  surfaces.accept(label.value(), *message, fw::SchemeResponder([&unavailable](fw::SchemeResponse) { ++unavailable; }));
  // Destroying a window other than "main" must leave the pending request in place.
  lumaro::hooks::window_event(app, {fw::WindowEvent::Kind::Destroyed, "settings", false});
  EXPECT_EQ(surfaces.pending_count(), 1u);
  lumaro::hooks::window_event(app, {fw::WindowEvent::Kind::Destroyed, "main", false});
  EXPECT_EQ(surfaces.pending_count(), 0u);
  EXPECT_EQ(unavailable, 1);
}

TEST_F(HooksTest, ThemeChangeEmitsTheAppearanceToListeners) {
  lumaro::hooks::window_event(app, {fw::WindowEvent::Kind::ThemeChanged, "main", true});
  // The turn runs whatever the hook posted. Nothing is delivered here because no page is listening
  // yet.
  runtime.turn();
  EXPECT_TRUE(runtime.deliveries.empty());
  app.events().listen("main", "lumaro-appearance-changed", 1);
  lumaro::hooks::window_event(app, {fw::WindowEvent::Kind::ThemeChanged, "main", true});
  runtime.turn();
  ASSERT_EQ(runtime.deliveries.size(), 1u);
  // The delivered batch is a JSON array, and its first event carries the appearance in its
  // payload.
  EXPECT_EQ(runtime.deliveries[0].second[0]["payload"], fw::json({{"applicationDark", true}}));
}

TEST_F(HooksTest, AToolsUnhandledEscapeReachesOnlyTheMainPageAndOnlyForAMountedSurface) {
  auto label = app.state().get<lumaro::ToolSurfaces>().insert("<p>tool</p>", std::nullopt);
  app.events().listen("main", "lumaro-tool-escape", 1);
  app.events().listen("settings", "lumaro-tool-escape", 2);
  // This label never came from insert, so no surface is mounted under it and nothing may be
  // emitted.
  lumaro::hooks::child_escape(app, "interactive-tool-999");
  runtime.turn();
  EXPECT_TRUE(runtime.deliveries.empty());
  lumaro::hooks::child_escape(app, label.value());
  runtime.turn();
  ASSERT_EQ(runtime.deliveries.size(), 1u);
  // "settings" listens too but gets nothing, because the escape goes only to "main".
  EXPECT_EQ(runtime.deliveries[0].first, "main");
  EXPECT_EQ(runtime.deliveries[0].second[0]["payload"], fw::json({{"id", label.value()}}));
}

}  // namespace
