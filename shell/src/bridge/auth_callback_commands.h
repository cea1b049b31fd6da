#pragma once

#include <vector>

#include "framework/command.h"

namespace lumaro {

// "set_desktop_auth_request" and "clear_desktop_auth_request".
std::vector<fw::CommandSpec> auth_callback_commands();

}  // namespace lumaro
