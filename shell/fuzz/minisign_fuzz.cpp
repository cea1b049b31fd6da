// libFuzzer target for the update signature: the Minisign signature file (as
// text and as the feed's Base64), the public key and the version field of the
// trusted comment. Nothing may crash; an accepted signature must come out the
// same when written again and read back; a version found in the trusted
// comment must satisfy the signed-version rule for itself.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "framework/updater/minisign.h"
#include "framework/updater/semver.h"

namespace {

using fw::updater::UpdateError;

[[noreturn]] void fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

void check_trusted_comment(std::string_view comment) {
  std::optional<std::string> version;
  try {
    version = fw::updater::signed_version(comment);
  } catch (const UpdateError&) {
    return;
  }
  if (!version) {
    try {
      fw::updater::require_signed_version(comment, "1.0.0");
      fail("a comment without a version passed the signed-version rule", comment);
    } catch (const UpdateError&) {
    }
    return;
  }
  auto parsed = fw::updater::parse_version(*version);
  if (!parsed || parsed->to_string() != *version) fail("the signed version does not read back", comment);
  if (comment.find("version:" + *version) == std::string_view::npos) fail("the version is not in the comment", comment);
  try {
    fw::updater::require_signed_version(comment, *version);
  } catch (const UpdateError&) {
    fail("a comment does not pass for its own version", comment);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check_trusted_comment(input);
  try {
    fw::updater::parse_public_key(input);
  } catch (const UpdateError&) {
  }
  try {
    fw::updater::parse_encoded_signature(input);
  } catch (const UpdateError&) {
  }

  fw::updater::Signature signature;
  try {
    signature = fw::updater::parse_signature(input);
  } catch (const UpdateError&) {
    return 0;
  }
  check_trusted_comment(signature.trusted_comment);
  std::string written = fw::updater::format_signature(signature);
  fw::updater::Signature again;
  try {
    again = fw::updater::parse_signature(written);
  } catch (const UpdateError&) {
    fail("an accepted signature does not read back", input);
  }
  if (again.prehashed != signature.prehashed || again.key_id != signature.key_id ||
      again.signature != signature.signature || again.trusted_comment != signature.trusted_comment ||
      again.global_signature != signature.global_signature) {
    fail("an accepted signature changes when written again", input);
  }
  return 0;
}
