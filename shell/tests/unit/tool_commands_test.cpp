/*
 * Drives the interactive-tool commands through a real framework App and command router, with a
 * fake desktop in place of the window and webview calls. Each call builds an Invocation,
 * dispatches it, turns the fake runtime once so queued work runs, and then reads back the Outcome.
 * The desktop records which child webviews exist, where they were placed and which were closed. It
 * can also be told to fail creation or placement, so the tests can check both the replies and what
 * was left behind. A ToolSurfaces registry kept in app state is what the commands work on.
 */
#include "tools/tool_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "fake_runtime.h"
#include "framework/app.h"
#include "tools/tool_surfaces.h"

namespace {

// A desktop whose child webviews can be made to fail.
class ToolDesktop : public fw::Desktop {
 public:
  // When set, creation or placement fails with this text instead of recording the view.
  std::optional<std::string> create_error, place_error;
  // The last rect each label was given, as passed in; creation first records a 1x1 rect.
  std::map<std::string, std::optional<fw::ViewRect>> views;
  std::vector<std::string> closed;

  std::optional<std::string> window_action(const std::string&, fw::WindowAction) override { return {}; }
  bool set_color_scheme(const std::string&, fw::ColorScheme, std::string&) override { return false; }
  bool set_menu_label(const std::vector<std::string>&, const std::string&) override { return false; }
  std::optional<std::string> open_uri(const std::string&) override { return {}; }
  std::optional<std::string> create_child_webview(const fw::ChildWebview& spec) override {
    if (create_error) return create_error;
    views[spec.label] = fw::ViewRect{0, 0, 1, 1};
    return std::nullopt;
  }
  std::optional<std::string> place_child_webview(const std::string& label,
                                                 const std::optional<fw::ViewRect>& rect) override {
    if (place_error) return place_error;
    views[label] = rect;
    return std::nullopt;
  }
  std::optional<std::string> close_child_webview(const std::string& label) override {
    closed.push_back(label);
    views.erase(label);
    return std::nullopt;
  }
  // Every known label lives in the "main" window, and an unknown label has none.
  std::optional<std::string> webview_window(const std::string& label) override {
    if (!views.contains(label)) return std::nullopt;
    return std::string("main");
  }
  // A fixed 800x600 content area, so mount bounds are clamped against it.
  std::optional<std::string> content_size(const std::string&, double& width, double& height) override {
    width = 800;
    height = 600;
    return std::nullopt;
  }
};

const fw::Caller kMain{"main", "main", "lumaro://localhost", true};

class ToolCommandsTest : public ::testing::Test {
 protected:
  ToolCommandsTest() {
    app.set_desktop(&desktop);
    app.state().manage(std::make_shared<lumaro::ToolSurfaces>());
    auto commands = lumaro::tool_commands();
    fw::Capability capability{"main", "main", "main", "lumaro://localhost", {}};
    // Grants the main webview every tool command, so only the commands' own checks can refuse.
    for (const auto& c : commands) capability.permissions.insert(fw::allow_permission(c));
    // Also granted to a tool surface, so that the commands' own caller check shows.
    fw::Capability loose = capability;
    loose.webview = "interactive-tool-1";
    // The executor runs each task inline, at once.
    app.set_router(std::make_unique<fw::CommandRouter>(std::move(commands), std::vector{capability, loose},
                                                       [](auto task) { task(); }));
  }

  fw::Outcome call(const std::string& command, fw::json args, fw::Caller caller = kMain) {
    // Preset to a failure, so a command that never responds shows up as the error "unsettled".
    auto outcome = std::make_shared<fw::Outcome>(fw::Outcome::failure("unsettled"));
    fw::Invocation invocation;
    invocation.command = command;
    invocation.args = std::move(args);
    invocation.caller = std::move(caller);
    invocation.responder = fw::Responder([outcome](fw::Outcome o) { *outcome = std::move(o); });
    app.dispatch(std::move(invocation));
    // Runs the work the dispatch queued; the outcome is read only after that.
    runtime.turn();
    return *outcome;
  }

  // In the 800-wide content area, bounds x -50 width 100 clamp to x 0 width 50; a null channel
  // passes the channel check.
  static fw::json mount_args(std::string document = "<p>tool</p>", fw::json channel = nullptr) {
    return {{"document", document},
            {"bounds", {{"x", -50}, {"y", 10}, {"width", 100}, {"height", 20}}},
            {"channel", channel}};
  }

  FakeRuntime runtime;
  ToolDesktop desktop;
  fw::App app{{"Lumaro", "1.16.34", "app.lumaro.desktop"}, runtime};
};

TEST_F(ToolCommandsTest, MountPlacesTheClampedRectangle) {
  auto mounted = call("mount_interactive_tool", mount_args());
  ASSERT_TRUE(mounted.ok) << mounted.error;
  EXPECT_EQ(mounted.value, "interactive-tool-1");
  const auto& rect = desktop.views["interactive-tool-1"];
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->x, 0);
  EXPECT_EQ(rect->width, 50);
}

// None of the refusals uses up a label: the two failed mounts after the one success get
// interactive-tool-2 and interactive-tool-3.
TEST_F(ToolCommandsTest, MountRefusalsComeFirstAndAFailedMountLeavesNothing) {
  struct Case {
    fw::json args;
    fw::Caller caller;
    std::string error;
  };
  const std::vector<Case> cases = {
      {mount_args(),
       {"main", "interactive-tool-1", "lumaro://localhost", true},
       "Interactive tools can only be managed from the application"},
      {mount_args(""), kMain, "The interactive tool exceeds the document size limit"},
      {mount_args(std::string(12582913, 'x')), kMain, "The interactive tool exceeds the document size limit"},
      {mount_args("x", ""), kMain, "The app data channel is invalid"},
      {mount_args("x", std::string(129, 'c')), kMain, "The app data channel is invalid"},
  };
  for (const auto& c : cases) {
    auto outcome = call("mount_interactive_tool", c.args, c.caller);
    EXPECT_EQ(outcome.error, c.error);
  }
  // The largest accepted sizes, one byte of document and one character of channel below the
  // refused cases.
  EXPECT_TRUE(call("mount_interactive_tool", mount_args(std::string(12582912, 'x'), std::string(128, 'c'))).ok);

  desktop.create_error = "no window";
  // Creation fails for interactive-tool-2 and the desktop's text comes back prefixed; nothing was
  // created, so nothing is closed.
  EXPECT_EQ(call("mount_interactive_tool", mount_args()).error, "The interactive tool could not be opened: no window");
  desktop.create_error.reset();
  desktop.place_error = "cannot place";
  // Placement fails for interactive-tool-3, its text is passed on as is, and the view that was
  // created is closed again.
  EXPECT_EQ(call("mount_interactive_tool", mount_args()).error, "cannot place");
  EXPECT_EQ(desktop.closed, std::vector<std::string>{"interactive-tool-3"});
  auto& surfaces = app.state().get<lumaro::ToolSurfaces>();
  // Neither failed mount stays in the registry.
  for (const char* label : {"interactive-tool-2", "interactive-tool-3"}) EXPECT_FALSE(surfaces.contains(label).value());
}

TEST_F(ToolCommandsTest, UpdateAndUnmountOfSurfacesThatAreGone) {
  ASSERT_TRUE(call("mount_interactive_tool", mount_args()).ok);
  fw::json bounds = {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
  // A negative width gets the invalid-bounds text, not an argument error.
  EXPECT_EQ(call("update_interactive_tool",
                 {{"id", "interactive-tool-1"}, {"bounds", {{"x", 0}, {"y", 0}, {"width", -1}, {"height", 1}}}})
                .error,
            "The interactive tool has invalid bounds");
  // Unmounting is idempotent: a second unmount and an unknown id both succeed, while a later
  // update is refused.
  EXPECT_TRUE(call("unmount_interactive_tool", {{"id", "interactive-tool-1"}}).ok);
  EXPECT_TRUE(call("unmount_interactive_tool", {{"id", "interactive-tool-1"}}).ok);
  EXPECT_TRUE(call("unmount_interactive_tool", {{"id", "interactive-tool-99"}}).ok);
  EXPECT_EQ(call("update_interactive_tool", {{"id", "interactive-tool-1"}, {"bounds", bounds}}).error,
            "The interactive tool is no longer mounted");
}

// NaN and the infinities reach the shell as null (the page's JSON has no
// other spelling for them); a missing or mistyped member is an argument error.
TEST_F(ToolCommandsTest, NonFiniteBoundsGetTheBoundsText) {
  ASSERT_TRUE(call("mount_interactive_tool", mount_args()).ok);
  // Builds valid bounds with one member replaced by the value, or removed when the value is a
  // discarded json.
  auto with = [](const char* key, fw::json value) {
    fw::json bounds = {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}};
    if (value.is_discarded())
      bounds.erase(key);
    else
      bounds[key] = std::move(value);
    return bounds;
  };
  const std::string invalid = "The interactive tool has invalid bounds";
  const std::string argument =
      "invalid args `bounds` for command `update_interactive_tool`: expected a ToolBounds record";
  struct Case {
    fw::json bounds;
    std::string error;
  };
  // A null or infinite number reaches the bounds check, while a string or a missing member already
  // fails to parse into ToolBounds.
  const std::vector<Case> cases = {
      {with("x", nullptr), invalid},
      {with("height", nullptr), invalid},
      {with("width", std::numeric_limits<double>::infinity()), invalid},
      {with("y", "1"), argument},
      {with("y", fw::json(fw::json::value_t::discarded)), argument},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("update_interactive_tool", {{"id", "interactive-tool-1"}, {"bounds", c.bounds}}).error, c.error)
        << c.bounds.dump();
  }
  fw::json mount = mount_args();
  // Mount applies the same bounds check.
  mount["bounds"]["x"] = nullptr;
  EXPECT_EQ(call("mount_interactive_tool", mount).error, invalid);
}

// Resolving checks the answer's shape and size. A well-formed answer for token "77", which no
// request holds, still succeeds, and a caller that is a tool surface is refused.
TEST_F(ToolCommandsTest, AnswersAreCheckedBeforeTheyReachATool) {
  // ok true together with a message member is not a valid answer shape.
  fw::json ok_with_message = {{"id", "1"}, {"ok", true}, {"result", {{"data", 1}, {"revision", 1}}}, {"message", "x"}};
  EXPECT_EQ(call("resolve_interactive_tool_state",
                 {{"id", "interactive-tool-1"}, {"token", "1"}, {"response", ok_with_message}})
                .error,
            "The app data response is invalid");
  // Data of this size makes the answer too large.
  fw::json huge = {{"id", "1"}, {"ok", true}, {"result", {{"data", std::string(1049600, 'x')}, {"revision", 1}}}};
  EXPECT_EQ(
      call("resolve_interactive_tool_state", {{"id", "interactive-tool-1"}, {"token", "1"}, {"response", huge}}).error,
      "The app data response is invalid");
  fw::json fine = {{"id", "1"}, {"ok", false}, {"code", "unavailable"}, {"message", "later"}};
  EXPECT_TRUE(
      call("resolve_interactive_tool_state", {{"id", "interactive-tool-1"}, {"token", "77"}, {"response", fine}}).ok);
  EXPECT_EQ(call("resolve_interactive_tool_state", {{"id", "x"}, {"token", "1"}, {"response", fine}},
                 {"main", "interactive-tool-1", "lumaro://localhost", true})
                .error,
            "Interactive tools can only be managed from the application");
}

}  // namespace
