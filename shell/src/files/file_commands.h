#pragma once

#include <vector>

#include "framework/command.h"

namespace lumaro {

// "save_download", "preview_download", "capture_screenshot" and
// "start_dictation". They reach the desktop through the registered
// platform::FileServices.
std::vector<fw::CommandSpec> file_commands();

}  // namespace lumaro
