#pragma once

#include <memory>
#include <string>

namespace lumaro::platform {

// The desktop's proxy settings, asked for each request. May block (a proxy
// auto-configuration script can run), so callers ask off the main thread.
class ProxyResolver {
 public:
  virtual ~ProxyResolver() = default;

  // The proxy for a request to `url` as libcurl takes it ("http://host:port",
  // "socks5://host:port"), or "" to connect directly.
  virtual std::string proxy_for(const std::string& url) = 0;
};

// The resolver of the desktop session (GProxyResolver on Linux).
std::shared_ptr<ProxyResolver> desktop_proxy_resolver();

}  // namespace lumaro::platform
