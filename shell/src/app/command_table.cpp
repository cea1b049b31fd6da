/*
 * Gathers the application's native commands into one vector by joining each domain's list in a
 * fixed order: window, menu, tools, auth session, auth callback, platform and files. Entries are
 * moved in, and no check for repeated names is made here.
 */
#include "app/command_table.h"

#include "app/menu.h"
#include "app/window_commands.h"
#include "bridge/auth_callback_commands.h"
#include "bridge/auth_session_commands.h"
#include "bridge/platform_commands.h"
#include "files/file_commands.h"
#include "tools/tool_commands.h"

namespace lumaro {
namespace {

// Moves each entry of the temporary list onto the end of the table, so each contributor's own
// order is kept.
void append(std::vector<fw::CommandSpec>& table, std::vector<fw::CommandSpec> more) {
  for (auto& command : more) table.push_back(std::move(command));
}

}  // namespace

std::vector<fw::CommandSpec> application_commands() {
  std::vector<fw::CommandSpec> table;
  // Each domain contributes its commands with their bodies, one line each.
  append(table, window_commands());
  append(table, menu::commands());
  append(table, tool_commands());
  append(table, auth_session_commands());
  append(table, auth_callback_commands());
  append(table, platform_commands());
  append(table, file_commands());
  return table;
}

}  // namespace lumaro
