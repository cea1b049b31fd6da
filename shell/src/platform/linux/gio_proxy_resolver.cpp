// The desktop's proxy settings through GIO's default GProxyResolver (GNOME
// or KDE settings, the environment, or a proxy auto-configuration script).
#include <gio/gio.h>

#include <array>
#include <string_view>

#include "platform/proxy_resolver.h"

namespace lumaro::platform {
namespace {

// GIO's proxy address in the form libcurl takes, or "" for one it cannot use.
std::string for_curl(std::string_view proxy) {
  constexpr std::array<std::string_view, 6> kPassed = {"http://",    "https://",  "socks4://",
                                                       "socks4a://", "socks5://", "socks5h://"};
  if (proxy.starts_with("socks://")) return "socks5://" + std::string(proxy.substr(8));
  for (std::string_view scheme : kPassed) {
    if (proxy.starts_with(scheme)) return std::string(proxy);
  }
  return {};
}

class GioProxyResolver final : public ProxyResolver {
 public:
  std::string proxy_for(const std::string& url) override {
    GError* error = nullptr;
    gchar** proxies = g_proxy_resolver_lookup(g_proxy_resolver_get_default(), url.c_str(), nullptr, &error);
    if (error != nullptr) {
      g_error_free(error);
      return {};  // settings that cannot be read mean a direct connection
    }
    std::string chosen;
    for (gchar** proxy = proxies; proxy != nullptr && *proxy != nullptr; ++proxy) {
      if (std::string_view(*proxy) == "direct://") break;
      chosen = for_curl(*proxy);
      if (!chosen.empty()) break;
    }
    g_strfreev(proxies);
    return chosen;
  }
};

}  // namespace

std::shared_ptr<ProxyResolver> desktop_proxy_resolver() { return std::make_shared<GioProxyResolver>(); }

}  // namespace lumaro::platform
