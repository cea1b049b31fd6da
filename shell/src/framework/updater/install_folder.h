#pragma once

#include <filesystem>
#include <string>

namespace fw::updater {

// The mark of a folder the application's installer made: a file of this name
// in the folder whose text is the application's identifier. Only a folder
// that carries it is ever replaced by an update, and the application folder
// of every update archive carries it too, so an updated folder stays marked.
inline constexpr const char* kInstallMarker = ".install-marker";

// Whether `folder` is an install folder of the application `identifier`: a
// folder (not a link) holding the marker as a file (not a link) with that
// text, and the program `executable`.
bool is_install_folder(const std::filesystem::path& folder, const std::string& executable,
                       const std::string& identifier);

// Why a copy of the application `name` outside such a folder offers no update.
std::string not_installed_text(const std::string& name);

}  // namespace fw::updater
