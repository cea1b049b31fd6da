#pragma once

#include <string>
#include <string_view>

namespace fw::updater {

// The release the update feed announces, with the archive for this system.
struct Release {
  std::string version;
  std::string notes;      // may be empty
  std::string pub_date;   // may be empty
  std::string url;        // the archive
  std::string signature;  // Base64 of the archive's Minisign signature file
};

// Reads the feed's JSON document: "version", optional "notes" and "pub_date",
// and "url" and "signature" from the entry of `target` in "platforms", or
// from the top level when the document has no "platforms". Throws UpdateError.
Release parse_release(std::string_view body, std::string_view target);

}  // namespace fw::updater
