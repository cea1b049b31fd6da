#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fw::updater {

// Every failure of the update service: its text is what the user reads after
// "The update could not be completed. ".
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kUnsignedVersion =
    "The update signature does not specify the version it was signed for, which `requireSignedVersion` requires. "
    "Re-sign and re-publish this release, or disable `requireSignedVersion`.";

// A Minisign public key: Ed25519, with the key id signatures name.
struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// A Minisign signature file.
struct Signature {
  bool prehashed = false;  // "ED": the BLAKE2b-512 digest was signed; "Ed": the file itself
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;                      // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};  // over signature and trusted comment
};

// The public key as the application is configured with it: the Base64
// encoding of a Minisign public key file (comment line and key line). A bare
// key line is accepted as well. Throws UpdateError.
PublicKey parse_public_key(std::string_view configured);
// The text of a Minisign signature file: untrusted comment, signature,
// trusted comment, global signature. Throws UpdateError.
Signature parse_signature(std::string_view text);
// A signature file as the update feed carries it: Base64 of its text.
Signature parse_encoded_signature(std::string_view base64_text);
// The same signature as a file's text.
std::string format_signature(const Signature& signature);

// Checks that the key made the signature over `data` and over the trusted
// comment. Throws UpdateError.
void verify(const PublicKey& key, const Signature& signature, std::string_view data);

// The version named by a tab-separated "version:<semver>" field of a trusted
// comment; nothing when no field starts with "version:". Throws UpdateError
// when such a field holds something else than a semantic version.
std::optional<std::string> signed_version(std::string_view trusted_comment);
// Requires the trusted comment to name exactly the version the feed announced.
// Throws UpdateError with the text that says what is wrong.
void require_signed_version(std::string_view trusted_comment, std::string_view announced);

}  // namespace fw::updater
