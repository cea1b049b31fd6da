#pragma once

#include <vector>

#include "framework/app.h"
#include "framework/command.h"

namespace lumaro {

// "save_download", "preview_download", "capture_screenshot" and
// "start_dictation". They reach the desktop through the registered
// platform::FileServices.
std::vector<fw::CommandSpec> file_commands();

// Deletes the stale copies of earlier previews from the application's cache
// (each new preview does the same). Blocking pool, at start-up.
void clear_stale_previews(fw::App& app);

}  // namespace lumaro
