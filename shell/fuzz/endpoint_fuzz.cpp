// libFuzzer target for the endpoint policy: judging a request address (and a
// service address) must never crash; whatever is accepted must lie under a
// service's prefix on its origin, carry no credentials or fragment, and be
// judged the same when its normalised form is judged again. Every refusal
// carries one of the policy's texts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/platform_config.h"

namespace {

void fail(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

bool known_error(const std::string& error) {
  for (const char* text :
       {"Invalid request address", "Request does not belong to the configured platform or authentication service",
        "Invalid server address", "Server addresses require HTTPS or a loopback development address"}) {
    if (error == text) return true;
  }
  return false;
}

bool under(const lumaro::url::Url& request, const std::string& service, const std::string& suffix) {
  auto base = lumaro::base_url(service);
  if (!base) return false;
  std::string prefix = base.value().pathname();
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  return request.origin() == base.value().origin() && request.pathname().rfind(prefix + suffix, 0) == 0;
}

void check(const lumaro::PlatformConfig& config, std::string_view input) {
  auto judged = lumaro::endpoint(config, input);
  if (!judged) {
    if (!known_error(judged.error())) fail("unknown error text", input);
    return;
  }
  const auto& url = judged.value();
  if (!url.username().empty() || !url.password().empty() || url.fragment()) fail("credentials or fragment", input);
  if (!under(url, config.platform_url, "/v1/") && !under(url, config.supabase_url, "/auth/v1/")) {
    fail("accepted outside both services", input);
  }
  auto again = lumaro::endpoint(config, url.href());
  if (!again || again.value().href() != url.href()) fail("not stable when judged again", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  static const std::vector<lumaro::PlatformConfig> configs = {
      {"https://api.example.com", "https://project.supabase.co", "k", {}, {}, {}, {}},
      {"https://api.example.com/api//", "https://api.example.com/sb/", "k", {}, {}, {}, {}},
      {"http://localhost:47821", "http://[::1]:47821", "k", {}, {}, {}, {}},
  };
  for (const auto& config : configs) check(config, input);

  // The input as a service address.
  auto base = lumaro::base_url(input);
  if (base) {
    const auto& url = base.value();
    if (url.scheme() != "https" && url.scheme() != "http") fail("service address of another scheme", input);
    if (!url.username().empty() || !url.password().empty() || url.query() || url.fragment()) {
      fail("service address with credentials, query or fragment", input);
    }
    lumaro::PlatformConfig config{std::string(input), std::string(input), "k", {}, {}, {}, {}};
    check(config, url.href() + "v1/x");
  } else if (!known_error(base.error())) {
    fail("unknown error text", input);
  }
  return 0;
}
