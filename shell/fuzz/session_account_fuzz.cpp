// libFuzzer target for the secure-storage key rule: it must never crash,
// must hand back exactly the key it accepts, and must accept only keys of at
// most 128 bytes of letters, digits, "." and "-" that are the session's base
// name or extend it after a "-".

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bridge/platform_config.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

bool allowed_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view key(reinterpret_cast<const char*>(data), size);
  auto account = lumaro::session_account(key);
  if (!account) {
    if (account.error() != "Invalid authentication storage key") fail("unknown error text", key);
    return 0;
  }
  if (account.value() != key) fail("accepted key changed", key);
  if (key.size() > 128) fail("accepted a key longer than 128 bytes", key);
  for (char c : key) {
    if (!allowed_byte(c)) fail("accepted a byte outside the key alphabet", key);
  }
  constexpr std::string_view base = "orvanel.auth.session";
  if (key != base && key.substr(0, base.size() + 1) != "orvanel.auth.session-") fail("accepted another base name", key);
  return 0;
}
