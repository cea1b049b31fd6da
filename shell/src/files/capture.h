#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"

namespace lumaro::files {

inline constexpr const char* kCaptureRefused = "Screenshot cancelled or screen recording permission is unavailable.";
inline constexpr const char* kDictationUnavailable =
    "Dictation is not available on this system. Type your message instead.";

// "capture-<nanoseconds since the Unix epoch>.png"; the failure is the
// clock's error when it reads a time before the epoch.
Result<std::string> capture_file_name(std::chrono::system_clock::time_point now);

using Picture = std::optional<std::vector<std::uint8_t>>;

// What a capture program left at `output` once it ended: its bytes (the file
// is deleted, even when reading it fails); no file after a successful exit is
// no picture; no file after a failed exit is the refusal text.
Result<Picture> collect_capture(const std::filesystem::path& output, bool exited_successfully);

// Reads a whole file; the failure is the system's error text.
Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

}  // namespace lumaro::files
