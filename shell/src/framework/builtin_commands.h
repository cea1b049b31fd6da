#pragma once

#include <vector>

#include "framework/command.h"

namespace fw {

// The framework's own operations: application information and events.
std::vector<CommandSpec> builtin_commands();

// Clicking a notification emits this event with {"extra": ...} to the pages.
inline constexpr const char* kNotificationAction = "plugin:notification:action";

}  // namespace fw
