#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace lumaro {

// One brokered request as the web UI hands it over: the description in the
// "request" argument, the body as the call's raw body.
struct NetworkRequest {
  std::string id;
  std::string url;
  std::string method;
  std::map<std::string, std::string> headers;
  std::optional<std::vector<std::uint8_t>> body;  // nullopt: no body; empty: an empty body
};

// Reads the "request" argument of `command`, without a body. A missing member,
// one of the wrong type or a "body" member (bodies travel as the call's raw
// body) throws fw::ArgumentError naming the key and the command.
NetworkRequest read_network_request(const std::string& command, const nlohmann::json& request);

}  // namespace lumaro
