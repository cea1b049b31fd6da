/*
 * Defines three main-thread commands that the web UI invokes on its own window: a window action,
 * the native colour scheme, and opening a link on the desktop. Each handler reads one string
 * argument, maps it to a framework value through a named translator, and raises CommandError
 * through fail when the name is unknown or the desktop reports an error. window_commands pairs
 * each handler with its command name.
 */
#include "app/window_commands.h"

#include "framework/app.h"
#include "url/whatwg_url.h"

namespace lumaro {
namespace {

constexpr const char* kLinkRefused = "This link cannot be opened.";

// Being [[noreturn]], it lets a handler write "if (!x) fail(...)" and then dereference x without a
// further branch.
[[noreturn]] void fail(const std::string& text) { throw fw::CommandError(text); }

fw::json window_action(fw::CommandContext& ctx) {
  const std::string action = ctx.args.string("action");
  auto named = window_action_named(action);
  if (!named) fail("Unsupported window action: " + action);
  // The action targets the window that invoked the command, not a fixed window.
  if (auto error = ctx.app.desktop().window_action(ctx.invocation.caller.window, *named)) fail(*error);
  return nullptr;
}

fw::json set_native_appearance(fw::CommandContext& ctx) {
  const std::string preference = ctx.args.string("preference");
  auto scheme = color_scheme_named(preference);
  if (!scheme) fail("Unsupported appearance: " + preference);
  std::string error;
  // Failure comes back through the out parameter; when error stays empty, the returned flag tells
  // the page whether the application now appears dark.
  bool dark = ctx.app.desktop().set_color_scheme(ctx.invocation.caller.window, *scheme, error);
  if (!error.empty()) fail(error);
  return {{"applicationDark", dark}};
}

fw::json open_external(fw::CommandContext& ctx) {
  auto link = external_link(ctx.args.string("url"));
  // An address that does not parse and one with a refused scheme get the same message, and the
  // input is not echoed back.
  if (!link) fail(kLinkRefused);
  if (auto error = ctx.app.desktop().open_uri(*link)) fail("Unable to open your browser: " + *error);
  return nullptr;
}

}  // namespace

// Names match exactly and with case; "Minimize" or an empty string yields nothing, which
// window_action turns into an error.
std::optional<fw::WindowAction> window_action_named(const std::string& action) {
  if (action == "startDragging") return fw::WindowAction::StartDragging;
  if (action == "toggleMaximize") return fw::WindowAction::ToggleMaximize;
  if (action == "minimize") return fw::WindowAction::Minimize;
  if (action == "close") return fw::WindowAction::Close;
  return std::nullopt;
}

std::optional<fw::ColorScheme> color_scheme_named(const std::string& preference) {
  if (preference == "light") return fw::ColorScheme::Light;
  if (preference == "dark") return fw::ColorScheme::Dark;
  if (preference == "system") return fw::ColorScheme::System;
  return std::nullopt;
}

std::optional<std::string> external_link(const std::string& text) {
  auto parsed = url::parse(text);
  if (!parsed) return std::nullopt;
  const std::string& scheme = parsed->scheme();
  // Any other scheme, such as file or javascript, is refused.
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return std::nullopt;
  // href is the parsed and serialised form, so the desktop receives the normalised URL rather than
  // the raw text.
  return parsed->href();
}

std::vector<fw::CommandSpec> window_commands() {
  return {
      {"window_action", fw::Runs::MainThread, fw::returning(window_action)},
      {"set_native_appearance", fw::Runs::MainThread, fw::returning(set_native_appearance)},
      {"open_external", fw::Runs::MainThread, fw::returning(open_external)},
  };
}

}  // namespace lumaro
