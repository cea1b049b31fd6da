#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/command.h"
#include "framework/shell_config.h"

namespace lumaro::menu {

inline constexpr const char* kMenuAction = "lumaro-menu-action";
inline constexpr const char* kAgentMenuUnavailable = "The Agent menu is unavailable.";

// The menu bar: the application menu, Agent, Edit and Window. Items whose
// identifier starts with "system." are carried out by the shell itself.
std::vector<fw::MenuItem> build(fw::App& app, bool updater);
// An error text when the selection cannot be carried out.
std::optional<std::string> dispatch(fw::App& app, const std::string& id);
std::optional<std::string> set_agent_paused(fw::App& app, bool paused);

// "set_agent_paused".
std::vector<fw::CommandSpec> commands();

}  // namespace lumaro::menu
