#pragma once

#include <vector>

#include "framework/command.h"

namespace lumaro {

// "get_platform_config", "platform_request" and "cancel_platform_request".
std::vector<fw::CommandSpec> platform_commands();

}  // namespace lumaro
