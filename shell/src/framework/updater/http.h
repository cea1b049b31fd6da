#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace fw::updater {

struct HttpGet {
  std::string url;
  std::string accept;
  std::string user_agent;
  // The proxy for an address as libcurl takes it, "" for none; unset leaves
  // libcurl's own choice.
  std::function<std::string(const std::string&)> proxy_for;
  std::size_t limit = 0;  // the largest body accepted
  const char* what = "";  // what is fetched, for error texts ("update feed")
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// Only HTTPS reaches the update host; plain HTTP is allowed to this machine's
// loopback addresses alone.
bool transport_allowed(const std::string& url);

// One GET with libcurl, the body held in memory. Ends early when the worker
// pool running it is stopped. Throws UpdateError when no answer arrives.
HttpAnswer http_get(const HttpGet& request);

}  // namespace fw::updater
