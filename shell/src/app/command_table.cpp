#include "app/command_table.h"

namespace lumaro {
namespace {

void append(std::vector<fw::CommandSpec>& table, std::vector<fw::CommandSpec> more) {
  for (auto& command : more) table.push_back(std::move(command));
}

}  // namespace

std::vector<fw::CommandSpec> application_commands() {
  std::vector<fw::CommandSpec> table;
  // Each domain contributes its commands with their bodies, one line each.
  (void)append;
  return table;
}

}  // namespace lumaro
