/*
 * Parses a page's call message into an Invocation and decodes base64 bodies with libsodium's
 * standard variant. Each check fails the whole call: the call must be an object, the command a
 * string, the arguments an object or null, and the raw part well formed. Any failure gives nothing
 * instead of a partial invocation.
 */
#include "framework/call_request.h"

#include <sodium.h>

#include <cctype>

namespace fw {

std::optional<std::vector<std::uint8_t>> base64_decode(const std::string& text) {
  // The decoded length is at most 3 bytes per 4 characters, plus slack. For example, 8 characters
  // leave room for 9 bytes, and the resize below trims this to what was actually decoded.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // No ignore set and no end pointer are given, so the whole text must be valid base64; whitespace
  // or a stray character fails the decode.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

namespace {

bool read_raw(const json& raw, RawRequest& out) {
  if (!raw.is_object() || !raw.contains("body") || !raw["body"].is_string()) return false;
  auto body = base64_decode(raw["body"].get<std::string>());
  if (!body) return false;
  out.body = std::move(*body);
  // A missing headers member counts as no headers, but one that is present and not an object fails
  // the call.
  const json headers = raw.value("headers", json::object());
  if (!headers.is_object()) return false;
  for (const auto& [name, value] : headers.items()) {
    if (!value.is_string()) return false;
    std::string key = name;
    // Names are lower-cased so they can be looked up without regard to case. Names that differ
    // only in case collapse into one, and the value iterated last wins.
    for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers[key] = value.get<std::string>();
  }
  return true;
}

}  // namespace

std::optional<Invocation> invocation_from_request(const json& request) {
  // The id only has to be present: its type is not checked and it is not copied into the
  // invocation.
  if (!request.is_object() || !request.contains("id") || !request.contains("cmd") || !request["cmd"].is_string()) {
    return std::nullopt;
  }
  Invocation invocation;
  invocation.command = request["cmd"].get<std::string>();
  // Null arguments are treated like missing ones and keep the default empty object.
  if (request.contains("args") && !request["args"].is_null()) {
    if (!request["args"].is_object()) return std::nullopt;
    invocation.args = request["args"];
  }
  if (request.contains("raw")) {
    if (!read_raw(request["raw"], invocation.raw)) return std::nullopt;
    invocation.has_raw = true;
  }
  return invocation;
}

}  // namespace fw
