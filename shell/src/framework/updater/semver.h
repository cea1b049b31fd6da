#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::updater {

// A semantic version (MAJOR.MINOR.PATCH, an optional pre-release after "-"
// and optional build metadata after "+").
struct Version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers
  std::vector<std::string> build;

  std::string to_string() const;
  // The same version in every part, build metadata included.
  bool operator==(const Version&) const = default;
};

// Nothing when the text is not a semantic version (no leading "v", no
// leading zeros in numbers, no empty identifiers).
std::optional<Version> parse_version(std::string_view text);

// Precedence order: negative, zero or positive. Build metadata does not count;
// a pre-release comes before its release.
int compare_precedence(const Version& a, const Version& b);

}  // namespace fw::updater
