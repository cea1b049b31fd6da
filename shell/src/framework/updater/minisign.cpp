/*
 * Reads Minisign keys and signature files and checks signatures with libsodium. A configured key,
 * given as a Base64 key file or a bare key line, becomes a key id and an Ed25519 key; a four-line
 * signature file becomes a Signature, which format_signature writes back as text. verify compares
 * key ids, then checks the signature over the data or over its BLAKE2b-512 digest, then the global
 * signature over signature and trusted comment. The version functions read that trusted comment,
 * which only verify authenticates.
 */
#include "framework/updater/minisign.h"

#include <sodium.h>

#include <vector>

#include "framework/updater/semver.h"

namespace fw::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kMaxLine = 8192;

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
  // Three bytes per four characters plus three to spare: 10 characters get room for 2 × 3 + 3 = 9
  // bytes, and `size` then gives the decoded length.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t size = 0;
  const char* end = nullptr;
  // Decoding must reach the end of the text; stopping earlier counts as a failure.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &size, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

std::string to_base64(const std::uint8_t* data, std::size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// Lines without their "\n" or "\r\n"; a final line may lack its line feed.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  // Stops on an empty rest, so a final line feed adds no empty line, while inner blank lines stay:
  // "a\n\nb" gives a, empty, b.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::string_view(" \t\r\n").find(text.front()) != std::string_view::npos)
    text.remove_prefix(1);
  while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string_view::npos)
    text.remove_suffix(1);
  return text;
}

std::string key_id_text(const std::array<std::uint8_t, 8>& id) {
  // As Minisign prints it: the little-endian number in upper-case hex.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    out += hex[*it >> 4];
    out += hex[*it & 15];
  }
  return out;
}

[[noreturn]] void bad_key() {
  throw UpdateError("The update public key built into this application is not a valid Minisign public key.");
}

[[noreturn]] void bad_signature(const std::string& detail) {
  throw UpdateError("The update signature is not a valid Minisign signature: " + detail + ".");
}

PublicKey key_from_line(std::string_view line) {
  auto bytes = base64(trimmed(line));
  // A key line decodes to 42 bytes: "Ed", the 8-byte key id and the 32-byte Ed25519 key.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') bad_key();
  PublicKey key;
  std::copy(bytes->begin() + 2, bytes->begin() + 10, key.key_id.begin());
  std::copy(bytes->begin() + 10, bytes->end(), key.key.begin());
  return key;
}

}  // namespace

PublicKey parse_public_key(std::string_view configured) {
  // sodium_init may run more than once; only a negative result means libsodium cannot be used.
  if (sodium_init() < 0) throw UpdateError("The cryptography library could not be initialised.");
  auto decoded = base64(trimmed(configured));
  if (!decoded) bad_key();
  // A key file, with its comment line, decodes to more than 42 bytes, so this size tells a bare
  // key line apart.
  if (decoded->size() == 42) return key_from_line(configured);  // a bare key line
  // The lines are views into this string, so it must outlive them until the key line is parsed.
  std::string file(decoded->begin(), decoded->end());
  auto all = lines(file);
  if (all.size() < 2 || all[0].substr(0, kUntrusted.size()) != kUntrusted) bad_key();
  return key_from_line(all[1]);
}

Signature parse_signature(std::string_view text) {
  auto all = lines(text);
  while (!all.empty() && all.back().empty()) all.pop_back();
  if (all.size() != 4) bad_signature("it must have four lines");
  for (auto line : all) {
    if (line.size() > kMaxLine) bad_signature("a line is too long");
  }
  if (all[0].substr(0, kUntrusted.size()) != kUntrusted) bad_signature("the first line is not an untrusted comment");
  if (all[2].substr(0, kTrusted.size()) != kTrusted) bad_signature("the third line is not a trusted comment");
  auto body = base64(all[1]);
  // 74 bytes: "Ed" or "ED", the 8-byte key id and the 64-byte signature.
  if (!body || body->size() != 74) bad_signature("the signature line is malformed");
  Signature signature;
  if ((*body)[0] == 'E' && (*body)[1] == 'd') {
    signature.prehashed = false;
  } else if ((*body)[0] == 'E' && (*body)[1] == 'D') {
    signature.prehashed = true;
  } else {
    bad_signature("the signature algorithm is not supported");
  }
  std::copy(body->begin() + 2, body->begin() + 10, signature.key_id.begin());
  std::copy(body->begin() + 10, body->end(), signature.signature.begin());
  signature.trusted_comment = std::string(all[2].substr(kTrusted.size()));
  auto global = base64(all[3]);
  if (!global || global->size() != 64) bad_signature("the global signature line is malformed");
  std::copy(global->begin(), global->end(), signature.global_signature.begin());
  return signature;
}

Signature parse_encoded_signature(std::string_view base64_text) {
  auto text = base64(trimmed(base64_text));
  if (!text) throw UpdateError("The update signature is not valid Base64.");
  return parse_signature(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

std::string format_signature(const Signature& signature) {
  std::vector<std::uint8_t> body = {'E', static_cast<std::uint8_t>(signature.prehashed ? 'D' : 'd')};
  body.insert(body.end(), signature.key_id.begin(), signature.key_id.end());
  body.insert(body.end(), signature.signature.begin(), signature.signature.end());
  // The untrusted comment is written as fixed text; it is not signed, so verify does not depend on
  // it.
  return std::string(kUntrusted) + "signature from minisign secret key\n" + to_base64(body.data(), body.size()) + "\n" +
         std::string(kTrusted) + signature.trusted_comment + "\n" +
         to_base64(signature.global_signature.data(), signature.global_signature.size()) + "\n";
}

void verify(const PublicKey& key, const Signature& signature, std::string_view data) {
  if (sodium_init() < 0) throw UpdateError("The cryptography library could not be initialised.");
  // Key ids are compared before any signature check, so a foreign key gets its own message, with
  // both ids in Minisign's notation.
  if (signature.key_id != key.key_id) {
    throw UpdateError("The update was signed with another key (key id " + key_id_text(signature.key_id) +
                      ") than the one this application trusts (key id " + key_id_text(key.key_id) + ").");
  }
  std::array<std::uint8_t, 64> digest{};
  const auto* message = reinterpret_cast<const std::uint8_t*>(data.data());
  std::size_t size = data.size();
  // For "ED" the message checked is the 64-byte unkeyed BLAKE2b digest of the data instead of the
  // data itself.
  if (signature.prehashed) {
    crypto_generichash(digest.data(), digest.size(), message, size, nullptr, 0);
    message = digest.data();
    size = digest.size();
  }
  if (crypto_sign_verify_detached(signature.signature.data(), message, size, key.key.data()) != 0) {
    throw UpdateError("The downloaded update does not match its signature.");
  }
  // The global message is the 64 signature bytes followed by the trusted comment's bytes; this
  // binds the comment, and the version in it, to this signature over the data.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), global.data(), global.size(), key.key.data()) !=
      0) {
    throw UpdateError("The trusted comment of the update signature does not match its signature.");
  }
}

std::optional<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  // Fields are taken left to right and the first starting with "version:" decides:
  // "file:a.tgz\tversion:1.2.0" gives "1.2.0", while "version:v1.2.0" throws rather than being
  // skipped.
  while (true) {
    std::size_t tab = trusted_comment.find('\t');
    std::string_view field = trusted_comment.substr(0, tab);
    if (field.substr(0, kField.size()) == kField) {
      std::string_view value = field.substr(kField.size());
      if (!parse_version(value)) {
        throw UpdateError("The update signature names the version \"" + std::string(value) +
                          "\", which is not a semantic version.");
      }
      return std::string(value);
    }
    if (tab == std::string_view::npos) return std::nullopt;
    trusted_comment.remove_prefix(tab + 1);
  }
}

void require_signed_version(std::string_view trusted_comment, std::string_view announced) {
  auto signed_for = signed_version(trusted_comment);
  if (!signed_for) throw UpdateError(kUnsignedVersion);
  auto feed = parse_version(announced);
  // Compared as parsed versions, build metadata included: signed "1.2.0+b" against announced
  // "1.2.0" throws, and so does an announced text that is not a version.
  if (!feed || *parse_version(*signed_for) != *feed) {
    throw UpdateError("The update signature was made for version " + *signed_for +
                      ", but the update feed announces version " + std::string(announced) +
                      ". The update feed may have been tampered with; the update was not installed.");
  }
}

}  // namespace fw::updater
