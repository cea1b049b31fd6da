#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/command.h"
#include "framework/desktop.h"

namespace lumaro {

std::optional<fw::WindowAction> window_action_named(const std::string& action);
std::optional<fw::ColorScheme> color_scheme_named(const std::string& preference);

// The normalised address when it may be handed to the desktop (http, https
// or mailto), nothing otherwise.
std::optional<std::string> external_link(const std::string& text);

// "window_action", "set_native_appearance" and "open_external".
std::vector<fw::CommandSpec> window_commands();

}  // namespace lumaro
