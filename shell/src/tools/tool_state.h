#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "framework/scheme.h"

namespace lumaro {

inline constexpr std::uint64_t kMaxRevision = 9007199254740991ull;  // 2^53 - 1
inline constexpr int kMaxNesting = 32;
inline constexpr std::size_t kMaxStateBody = 1049600;
inline constexpr const char* kStateRequestEvent = "lumaro-tool-state-request";

// An app data request as a tool posts it: {"channel", "request"} or
// [channel, request]. The request is {"operation": "get", "id"} or
// {"operation": "set", "id", "data", "revision"}, with no other member.
struct StateMessage {
  std::string channel;
  nlohmann::json request;
  std::string id;
  bool is_set = false;
};

// Nothing when the body is not exactly such a message.
std::optional<StateMessage> parse_state_message(std::string_view body);

// No value deeper than 32 levels below the top one.
bool valid_json(const nlohmann::json& value, int level = 0);

// The answer "unavailable" for a request id.
nlohmann::json unavailable_answer(const std::string& id);

// Whether an answer from the page has the shape its "ok" member promises.
bool valid_answer(const nlohmann::json& answer);

// The answer's compact JSON text, members in their fixed order.
std::string answer_text(const nlohmann::json& answer);

// The HTTP answer to a held state request.
fw::SchemeResponse state_response(const nlohmann::json& answer);

}  // namespace lumaro
