#pragma once

#include <vector>

#include "framework/command.h"

namespace lumaro {

// The application's native commands. The permission identifiers and the
// capability are derived from this one list.
std::vector<fw::CommandSpec> application_commands();

}  // namespace lumaro
