/*
 * Turns the update feed's JSON answer into a Release and throws UpdateError for malformed JSON, a
 * missing or non-semantic version, or a missing url or signature. The url and signature come from
 * the target's entry under "platforms" when that key exists, and from the top level otherwise.
 */
#include "framework/updater/feed.h"

#include <nlohmann/json.hpp>

#include "framework/updater/minisign.h"
#include "framework/updater/semver.h"

namespace fw::updater {
namespace {

// A missing key and a value of another type, e.g. a number, both read as "", so callers treat them
// alike as unset.
std::string text_field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Release parse_release(std::string_view body, std::string_view target) {
  // Parsed without exceptions; a failed parse shows as a discarded value.
  nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
  if (document.is_discarded()) throw UpdateError("The update feed's answer is not valid JSON.");
  if (!document.is_object()) throw UpdateError("The update feed's answer is not a JSON object.");

  Release release;
  release.version = text_field(document, "version");
  if (release.version.empty()) throw UpdateError("the `version` field was not set on the updater response");
  if (!parse_version(release.version)) {
    throw UpdateError("The update feed announces the version \"" + release.version +
                      "\", which is not a semantic version.");
  }
  release.notes = text_field(document, "notes");
  release.pub_date = text_field(document, "pub_date");

  const nlohmann::json* source = &document;
  // Once "platforms" is present, top-level url and signature are ignored; a missing target is an
  // error, not a fallback to them.
  if (auto platforms = document.find("platforms"); platforms != document.end()) {
    if (!platforms->is_object()) throw UpdateError("the `platforms` field of the updater response is not an object");
    auto entry = platforms->find(std::string(target));
    if (entry == platforms->end() || !entry->is_object()) {
      throw UpdateError("the platform `" + std::string(target) +
                        "` was not found in the `platforms` field of the updater response");
    }
    source = &*entry;
  }
  release.url = text_field(*source, "url");
  if (release.url.empty()) throw UpdateError("the `url` field was not set on the updater response");
  release.signature = text_field(*source, "signature");
  if (release.signature.empty()) throw UpdateError("the `signature` field was not set on the updater response");
  return release;
}

}  // namespace fw::updater
