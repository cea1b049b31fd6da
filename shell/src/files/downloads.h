#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lumaro::files {

inline constexpr const char* kNoContent = "The file arrived without its content.";
inline constexpr const char* kNoName = "The file arrived without its name.";
inline constexpr const char* kNoDownloads = "Your Downloads folder could not be found.";
inline constexpr const char* kNotSavedPrefix = "The file could not be saved: ";
inline constexpr const char* kNotPreviewable = "This file type cannot be previewed.";

// The header a file's name travels in, percent-encoded by the page.
inline constexpr const char* kNameHeader = "x-filename";

// The value of the first "name" pair of `text` read as
// application/x-www-form-urlencoded data: "+" is a space, %XX a byte, and
// bytes that are not UTF-8 become U+FFFD. Nothing when there is no such pair.
std::optional<std::string> form_field(std::string_view text, std::string_view key);

// Drops control characters (U+0000-U+001F, U+007F-U+009F) and turns "/" and
// "\" into "_". Input is UTF-8; nothing else changes.
std::string safe_name(std::string_view name);

// Trims Unicode white space from both ends of UTF-8 text.
std::string trim_white_space(std::string_view text);

// The file name a call asks for, from its lower-cased headers: decoded,
// made safe, trimmed, and "file" when nothing but dots is left. Nothing when
// the header is missing or not visible ASCII.
std::optional<std::string> requested_name(const std::map<std::string, std::string>& headers);

// Attempt k of a taken name: "report.pdf" -> "report (k).pdf"; a name whose
// only dot is its first character, or without one, gets the number at its end.
std::string numbered_name(const std::string& name, std::uint32_t attempt);

// Whether the name's extension, in lower case, is one the previewer takes.
bool previewable(const std::string& name);

// Creates a new file in `folder` under `name`, or the first free numbered
// form of it, and writes all the bytes. Never replaces or follows an existing
// entry. The failure is the system's error text.
Result<std::filesystem::path> write_new(const std::filesystem::path& folder, const std::string& name,
                                        std::span<const std::uint8_t> bytes);

}  // namespace lumaro::files
