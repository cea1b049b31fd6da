#pragma once

#include <vector>

#include "framework/command.h"

namespace lumaro {

// "read_auth_session", "write_auth_session" and "remove_auth_session".
std::vector<fw::CommandSpec> auth_session_commands();

}  // namespace lumaro
