#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/app.h"
#include "framework/shell_config.h"

namespace lumaro::hooks {

inline constexpr const char* kAppearanceChanged = "lumaro-appearance-changed";
inline constexpr const char* kToolEscape = "lumaro-tool-escape";

// Receives one URL handed to the application; an error text on failure.
using UrlReceiver = std::function<std::optional<std::string>(fw::App&, const std::string&)>;

void window_event(fw::App& app, const fw::WindowEvent& event);
void run_event(fw::App& app, const fw::RunEvent& event, const UrlReceiver& receive);
// The document is gone: its brokered requests end.
void page_left(fw::App& app, const fw::PageRef& page);
// A tool's page left Escape to the app: the main page hears it, as it would
// have heard the key itself.
void child_escape(fw::App& app, const std::string& label);

}  // namespace lumaro::hooks
