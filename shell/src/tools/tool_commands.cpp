/*
 * Commands that mount, move, unmount and answer interactive tool surfaces shown as child webviews.
 * Each checks that the caller is the main page in the main window and validates arguments on the
 * calling thread; the three that touch webviews then finish in on_main, where a CommandError
 * becomes a rejection of the pending call. ToolSurfaces in the app state tracks the labels, and
 * mount removes its entry again whenever creating or placing the webview fails, so no label
 * outlives a failed mount.
 */
#include "tools/tool_commands.h"

#include "framework/app.h"
#include "tools/tool_bounds.h"
#include "tools/tool_protocol.h"
#include "tools/tool_state.h"
#include "tools/tool_surfaces.h"

namespace lumaro {
namespace {

[[noreturn]] void fail(const std::string& text) { throw fw::CommandError(text); }

void require_main(const fw::CommandContext& ctx) {
  if (!caller_is_main(ctx.invocation.caller)) fail(kNotFromApplication);
}

ToolBounds bounds_argument(fw::CommandContext& ctx) {
  // Anything but an object with numeric or null x, y, width and height becomes an argument error
  // naming the command.
  auto bounds = bounds_from_json(ctx.args.value("bounds"));
  if (!bounds) {
    throw fw::ArgumentError(fw::argument_error_text(ctx.invocation.command, "bounds", "expected a ToolBounds record"));
  }
  return *bounds;
}

// Hides the surface when its clipped rectangle is empty, else places it.
std::optional<std::string> apply_bounds(fw::Desktop& desktop, const std::string& label, const ToolBounds& bounds) {
  if (!bounds_valid(bounds)) return std::string(kInvalidBounds);
  auto window = desktop.webview_window(label);
  if (!window) return std::string("The interactive tool is no longer mounted");
  double width = 0, height = 0;
  // The rectangle is clipped to the window's content: with content 800 by 600, bounds x 780, width
  // 100 are placed at x 780 with width 20, and bounds wholly outside hide the surface.
  if (auto error = desktop.content_size(*window, width, height)) return error;
  auto visible = clamp_bounds(bounds, width, height);
  if (!visible) return desktop.place_child_webview(label, std::nullopt);
  return desktop.place_child_webview(label, fw::ViewRect{visible->x, visible->y, visible->width, visible->height});
}

// Runs the rest of a command on the main thread, where webviews live.
void on_main(fw::CommandContext& ctx, std::function<fw::json(fw::App&)> work) {
  fw::App& app = ctx.app;
  // The responder is taken out of the context now so the call can be answered after the command
  // function has returned.
  app.runtime().post_main([&app, work = std::move(work), responder = ctx.responder()] {
    try {
      responder.resolve(work(app));
    } catch (const fw::CommandError& error) {
      responder.reject(error.what());
    }
  });
}

void mount(fw::CommandContext& ctx) {
  const std::string document = ctx.args.string("document");
  const ToolBounds bounds = bounds_argument(ctx);
  const auto channel = ctx.args.optional_string("channel");
  // Arguments are read before the caller check, so a malformed argument is reported even to other
  // callers.
  require_main(ctx);
  if (!bounds_valid(bounds)) fail(kInvalidBounds);
  if (document.empty() || document.size() > kMaxDocument) fail("The interactive tool exceeds the document size limit");
  // A channel, when given, must be 1 to 128 characters.
  if (channel && (channel->empty() || channel->size() > 128)) fail("The app data channel is invalid");
  // The label is reserved on the calling thread before any webview exists; insertion can fail with
  // its own error text.
  auto label = ctx.app.state().get<ToolSurfaces>().insert(document, channel);
  if (!label) fail(label.error());
  const std::string window = ctx.invocation.caller.window;
  on_main(ctx, [label = label.value(), window, bounds](fw::App& app) -> fw::json {
    auto& desktop = app.desktop();
    auto& surfaces = app.state().get<ToolSurfaces>();
    const std::string scheme_form = std::string(kToolScheme) + "://localhost/" + label;
    const std::string host_form = "http://" + std::string(kToolScheme) + ".localhost/" + label;
    // The tool may navigate only to these exact addresses: its own page in scheme and host form,
    // about:srcdoc and about:blank.
    fw::ChildWebview spec{label, window, scheme_form, {scheme_form, host_form, "about:srcdoc", "about:blank"}};
    if (auto error = desktop.create_child_webview(spec)) {
      surfaces.remove(label);
      fail("The interactive tool could not be opened: " + *error);
    }
    if (auto error = apply_bounds(desktop, label, bounds)) {
      desktop.close_child_webview(label);
      surfaces.remove(label);
      fail(*error);
    }
    // The label is the id later passed to update, unmount and resolve.
    return label;
  });
}

void update(fw::CommandContext& ctx) {
  const std::string id = ctx.args.string("id");
  const ToolBounds bounds = bounds_argument(ctx);
  require_main(ctx);
  on_main(ctx, [id, bounds](fw::App& app) -> fw::json {
    auto known = app.state().get<ToolSurfaces>().contains(id);
    // A failed lookup rejects with its own error; a lookup that succeeds but does not know the id
    // is handled below as not mounted.
    if (!known) fail(known.error());
    auto window = app.desktop().webview_window(id);
    if (!known.value() || !window) fail("The interactive tool is no longer mounted");
    // Only surfaces in the main window may be moved.
    if (*window != "main") fail("The interactive tool belongs to another window");
    if (auto error = apply_bounds(app.desktop(), id, bounds)) fail(*error);
    return nullptr;
  });
}

void unmount(fw::CommandContext& ctx) {
  const std::string id = ctx.args.string("id");
  require_main(ctx);
  on_main(ctx, [id](fw::App& app) -> fw::json {
    auto& surfaces = app.state().get<ToolSurfaces>();
    auto known = surfaces.contains(id);
    if (!known) fail(known.error());
    // An unknown id counts as already unmounted, so unmounting twice succeeds.
    if (!known.value()) return nullptr;
    if (auto window = app.desktop().webview_window(id)) {
      if (*window != "main") fail("The interactive tool belongs to another window");
      if (auto error = app.desktop().close_child_webview(id)) fail(*error);
    }
    // A surface whose webview is already gone is still removed from the state.
    surfaces.remove(id);
    return nullptr;
  });
}

// Runs synchronously and touches no webview, so it does not go through on_main.
fw::json resolve(fw::CommandContext& ctx) {
  const std::string id = ctx.args.string("id");
  const std::string token = ctx.args.string("token");
  const fw::json& answer = ctx.args.value("response");
  require_main(ctx);
  if (!valid_answer(answer)) fail("The app data response is invalid");
  const std::string text = answer_text(answer);
  // An oversized answer text is rejected with the same message as a malformed answer.
  if (text.size() > kMaxStateBody) fail("The app data response is invalid");
  auto resolved = ctx.app.state().get<ToolSurfaces>().resolve(id, token, answer, text);
  if (!resolved) fail(resolved.error());
  return nullptr;
}

}  // namespace

// Both the webview and its window must be labelled "main", so calls from tool views, which carry
// their own labels, are refused.
bool caller_is_main(const fw::Caller& caller) { return caller.webview == "main" && caller.window == "main"; }

std::vector<fw::CommandSpec> tool_commands() {
  return {
      {"mount_interactive_tool", fw::Runs::Async, mount},
      {"update_interactive_tool", fw::Runs::Async, update},
      {"unmount_interactive_tool", fw::Runs::Async, unmount},
      {"resolve_interactive_tool_state", fw::Runs::Async, fw::returning(resolve)},
  };
}

}  // namespace lumaro
