/*
 * Checks the JSON exchanged for tool app data. parse_state_message checks what a tool posts,
 * valid_answer checks what the page returns, and answer_text with state_response turn an accepted
 * answer into the HTTP reply. Parsing uses nlohmann's non-throwing mode, so malformed text gives
 * nullopt rather than an exception. Member sets are exact: a missing or extra member anywhere
 * refuses the whole message.
 */
#include "tools/tool_state.h"

namespace lumaro {
namespace {

// True only when the value is an object whose member set is exactly names. For example,
// {"operation":"get","id":"a","x":1} has three members against two names and fails. This relies on
// names holding no duplicates.
bool only_members(const nlohmann::json& object, std::initializer_list<const char*> names) {
  if (!object.is_object() || object.size() != names.size()) return false;
  for (const char* name : names)
    if (!object.contains(name)) return false;
  return true;
}

// nlohmann stores a parsed non-negative integer as unsigned and a negative one as signed, so this
// accepts 0 and 7 but refuses -1, 1.5 and strings.
bool revision_ok(const nlohmann::json& revision) {
  return revision.is_number_unsigned() || (revision.is_number_integer() && revision.get<std::int64_t>() >= 0);
}

// Only get and set are known operations. The data of a set may be any JSON here; the registry
// checks its depth later.
bool valid_request(const nlohmann::json& request) {
  if (!request.is_object() || !request.contains("operation") || !request["operation"].is_string()) return false;
  const std::string operation = request["operation"].get<std::string>();
  if (operation == "get") return only_members(request, {"operation", "id"}) && request["id"].is_string();
  if (operation == "set") {
    return only_members(request, {"operation", "id", "data", "revision"}) && request["id"].is_string() &&
           revision_ok(request["revision"]);
  }
  return false;
}

}  // namespace

std::optional<StateMessage> parse_state_message(std::string_view body) {
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  nlohmann::json channel, request;
  // A two-element array is taken as [channel, request] before the object form is tried; any other
  // array, or an object with other members, is refused.
  if (parsed.is_array() && parsed.size() == 2) {
    channel = parsed[0];
    request = parsed[1];
  } else if (only_members(parsed, {"channel", "request"})) {
    channel = parsed["channel"];
    request = parsed["request"];
  } else {
    return std::nullopt;
  }
  if (!channel.is_string() || !valid_request(request)) return std::nullopt;
  // Reading request["id"] is safe because valid_request already required it to be a string.
  StateMessage message{channel.get<std::string>(), request, request["id"].get<std::string>(),
                       request["operation"] == "set"};
  return message;
}

bool valid_json(const nlohmann::json& value, int level) {
  // The top value is level 0, so [[1]] puts the 1 at level 2. A value at level 33 or deeper fails,
  // which also bounds the recursion.
  if (level > kMaxNesting) return false;
  if (value.is_array() || value.is_object()) {
    for (const auto& item : value) {
      if (!valid_json(item, level + 1)) return false;
    }
  }
  return true;
}

// Has the shape valid_answer accepts for ok false, using one of its three allowed codes.
nlohmann::json unavailable_answer(const std::string& id) {
  nlohmann::json answer = nlohmann::json::object();
  answer["id"] = id;
  answer["ok"] = false;
  answer["code"] = "unavailable";
  answer["message"] = "App data is unavailable. Try again.";
  return answer;
}

// Success requires exactly id, ok true and result {data, revision}, with revision at most
// kMaxRevision and data within the nesting limit. Failure requires id, ok false, code and message
// with no result, and code must be conflict, unavailable or invalid.
bool valid_answer(const nlohmann::json& a) {
  if (!a.is_object() || !a.contains("id") || !a["id"].is_string() || !a.contains("ok") || !a["ok"].is_boolean()) {
    return false;
  }
  for (const auto& [key, value] : a.items()) {
    if (key != "id" && key != "ok" && key != "result" && key != "code" && key != "message") return false;
  }
  if (a["ok"].get<bool>()) {
    if (!a.contains("result") || a.contains("code") || a.contains("message")) return false;
    const auto& result = a["result"];
    if (!only_members(result, {"data", "revision"}) || !revision_ok(result["revision"])) return false;
    // revision_ok has already refused negatives, so reading the value as uint64 is exact.
    if (result["revision"].get<std::uint64_t>() > kMaxRevision) return false;
    return valid_json(result["data"]);
  }
  if (a.contains("result") || !a.contains("code") || !a.contains("message")) return false;
  const auto& code = a["code"];
  return code.is_string() && (code == "conflict" || code == "unavailable" || code == "invalid") &&
         a["message"].is_string();
}

std::string answer_text(const nlohmann::json& answer) {
  // Members in the order id, ok, result, code, message; absent ones left out.
  nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, unlike nlohmann::json, whose object keys come out sorted;
  // this loop therefore fixes the member order of the text.
  for (const char* key : {"id", "ok", "result", "code", "message"}) {
    if (!answer.contains(key)) continue;
    // result is rebuilt rather than copied so that data always precedes revision; this expects
    // result to hold both, as valid_answer requires.
    if (std::string_view(key) == "result") {
      ordered[key] = nlohmann::ordered_json::object();
      ordered[key]["data"] = answer[key]["data"];
      ordered[key]["revision"] = answer[key]["revision"];
    } else {
      ordered[key] = answer[key];
    }
  }
  return ordered.dump();
}

fw::SchemeResponse state_response(const nlohmann::json& answer) {
  fw::SchemeResponse response;
  response.status = 200;
  response.mime = "application/json";
  std::string body;
  // dump throws on a string that is not valid UTF-8; the reply then goes out with an empty body
  // instead of failing.
  try {
    body = answer_text(answer);
  } catch (const nlohmann::json::exception&) {
    body.clear();
  }
  response.body.assign(body.begin(), body.end());
  // The tool document is sandboxed without allow-same-origin, so its fetches carry an opaque
  // origin and need the wildcard to read this reply.
  response.headers = {
      {"content-type", "application/json"}, {"access-control-allow-origin", "*"}, {"cache-control", "no-store"}};
  return response;
}

}  // namespace lumaro
