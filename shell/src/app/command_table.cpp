#include "app/command_table.h"

namespace lumaro {

std::vector<fw::CommandSpec> application_commands() {
  // Each command joins this list together with its body.
  return {};
}

}  // namespace lumaro
