#pragma once

#include <vector>

#include "framework/command.h"

namespace fw {

// The framework's own operations: application information and events.
std::vector<CommandSpec> builtin_commands();

}  // namespace fw
