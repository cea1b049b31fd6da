// libFuzzer target for the sign-in callback URL: parsing must never crash,
// and whatever it accepts must come out the same when written again in the
// canonical form and parsed a second time.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/callback_url.h"

namespace {

constexpr std::string_view kScheme = "app.lumaro.desktop";

// Percent-encodes everything but unreserved bytes, as a form value.
std::string encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto params = lumaro::auth_callback::parse_callback_url(input, kScheme);
  if (!params) return 0;
  std::string canonical = std::string(kScheme) + "://auth/complete?state=" + encode(params->state) +
                          "&request=" + encode(params->request_id);
  auto again = lumaro::auth_callback::parse_callback_url(canonical, kScheme);
  if (!again || *again != *params) {
    std::fprintf(stderr, "accepted callback does not survive a canonical rewrite: %s\n", canonical.c_str());
    std::abort();
  }
  return 0;
}
