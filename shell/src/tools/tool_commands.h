#pragma once

#include <vector>

#include "framework/command.h"

namespace lumaro {

inline constexpr const char* kNotFromApplication = "Interactive tools can only be managed from the application";
inline constexpr std::size_t kMaxDocument = 12582912;

// Only the main webview of the main window manages tool surfaces.
bool caller_is_main(const fw::Caller& caller);

// "mount_interactive_tool", "update_interactive_tool",
// "unmount_interactive_tool" and "resolve_interactive_tool_state".
std::vector<fw::CommandSpec> tool_commands();

}  // namespace lumaro
