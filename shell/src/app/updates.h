#pragma once

#include <string>

#include "framework/app.h"

namespace lumaro::updates {

inline constexpr const char* kIdle = "Check for Updates…";
inline constexpr const char* kChecking = "Checking for Updates…";
inline constexpr const char* kDownloading = "Downloading Update…";
inline constexpr const char* kInstalling = "Installing Update…";

inline constexpr const char* kDialogTitle = "Lumaro update";
inline constexpr const char* kLatest = "You have the latest version of Lumaro.";
inline constexpr const char* kInstall = "Install and restart";
inline constexpr const char* kLater = "Later";
inline constexpr const char* kFailed = "The update could not be completed. ";

// "Lumaro <version> is available. ", the start of the offer's message.
std::string available_text(const std::string& version);
// The offer's message for an announced version.
std::string offer_text(const std::string& version);

// Starts a check in the background unless one is running; returns at once.
// Main thread (the menu's "updates" item).
void check(fw::App& app);

// One check, on a worker: ask the feed, offer a newer version, download,
// verify, install and restart, reporting each phase in the menu item and the
// outcome in a dialog. Needs the self-update service and UpdateStatus.
void run(fw::App& app);

// Sets the text and then the enabled state of the application menu's
// "updates" item, on the main thread; a missing item is ignored. Any thread.
void menu_status(fw::App& app, const std::string& text, bool enabled);

}  // namespace lumaro::updates
