#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fw::updater {

// Unpacks a gzip-compressed tar archive held in memory into `into` (an empty
// folder) and returns its one top-level folder, the application folder, which
// must hold the program `executable` and the install marker of `identifier`.
// Refused, before anything lands outside
// `into`: absolute names, "..", links that lead out of the application folder,
// writing through a link, and entries other than files, folders and links.
// Set-user-ID and similar bits are dropped. Throws UpdateError.
std::filesystem::path unpack(std::string_view archive, const std::filesystem::path& into, const std::string& executable,
                             const std::string& identifier);

}  // namespace fw::updater
