#include "bridge/callback_url.h"

#include <algorithm>
#include <cctype>

#include "url/whatwg_url.h"

namespace lumaro::auth_callback {
namespace {

constexpr std::string_view kHost = "auth";
constexpr std::string_view kPath = "/complete";

// The host of a URL of a non-special scheme keeps its case when parsed; host
// names are compared without it, as for every other URL.
bool is_callback_host(const std::string& host) {
  return std::equal(host.begin(), host.end(), kHost.begin(), kHost.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Takes "request" and "state" once each; any other or repeated name refuses.
std::optional<CallbackParams> read_query(const url::Url& parsed) {
  std::optional<std::string> request;
  std::optional<std::string> state;
  for (auto& [name, value] : parsed.query_params()) {
    std::optional<std::string>* slot = name == "request" ? &request : name == "state" ? &state : nullptr;
    if (slot == nullptr || slot->has_value()) return std::nullopt;
    *slot = std::move(value);
  }
  if (!request || !state) return std::nullopt;
  return CallbackParams{std::move(*request), std::move(*state)};
}

}  // namespace

std::optional<CallbackParams> parse_callback_url(std::string_view url, std::string_view scheme) {
  auto parsed = url::parse(url);
  if (!parsed || parsed->scheme() != scheme) return std::nullopt;
  if (parsed->host_kind() == url::HostKind::None || !is_callback_host(parsed->hostname())) return std::nullopt;
  if (parsed->pathname() != kPath) return std::nullopt;
  return read_query(*parsed);
}

}  // namespace lumaro::auth_callback
