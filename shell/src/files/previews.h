#pragma once

#include <chrono>
#include <filesystem>

namespace lumaro::files {

// How long a preview copy is kept. A viewer may hand the file to a copy of
// itself that is already running and exit at once, or be started over D-Bus
// with no process of ours, so no process tells when the copy is done with;
// copies go once they are this old.
inline constexpr std::chrono::hours kPreviewLifetime{24};

// Deletes the entries of `folder` last changed before `now` minus the
// lifetime (files and links; the link is deleted, never what it names).
// A missing folder and failures to delete are ignored.
void clear_stale_previews(const std::filesystem::path& folder,
                          std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace lumaro::files
