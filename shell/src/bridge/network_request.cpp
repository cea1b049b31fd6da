/*
 * Checks the JSON "request" argument of a brokered call and copies its id, url, method and headers
 * into a NetworkRequest, leaving the body for the caller to fill from the call's raw body. Reader
 * keeps references to the command name and record and turns each problem into an fw::ArgumentError
 * that names both.
 */
#include "bridge/network_request.h"

#include "framework/arguments.h"

namespace lumaro {
namespace {

using nlohmann::json;

constexpr const char* kKey = "request";

class Reader {
 public:
  Reader(const std::string& command, const json& record) : command_(command), record_(record) {}

  [[noreturn]] void fail(const std::string& problem) const {
    throw fw::ArgumentError(fw::argument_error_text(command_, kKey, problem));
  }

  const json& member(const char* name) const {
    auto it = record_.find(name);
    // fail never returns, so the dereference below runs only for a member that exists.
    if (it == record_.end()) fail(std::string("missing field `") + name + "`");
    return *it;
  }

  std::string string(const char* name) const {
    const json& value = member(name);
    if (!value.is_string()) fail(std::string("field `") + name + "`: expected a string, found " + value.type_name());
    return value.get<std::string>();
  }

  std::map<std::string, std::string> headers() const {
    const json& value = member("headers");
    if (!value.is_object()) fail(std::string("field `headers`: expected a map, found ") + value.type_name());
    std::map<std::string, std::string> out;
    for (const auto& [name, text] : value.items()) {
      // Every header value must be a string; a number or null is refused, not converted.
      if (!text.is_string()) fail("field `headers`: expected a string value for `" + name + "`");
      out.emplace(name, text.get<std::string>());
    }
    return out;
  }

  // A body in the record would be the old form of a call, and dropping it
  // quietly would send the request without its body.
  void no_body() const {
    if (record_.contains("body")) fail("field `body`: the body travels as the call's raw body");
  }

 private:
  // References, so a Reader must not outlive the values it was built from; read_network_request
  // keeps it local.
  const std::string& command_;
  const json& record_;
};

}  // namespace

NetworkRequest read_network_request(const std::string& command, const json& request) {
  Reader reader(command, request);
  // Checked first, so the member errors below only ever describe an object.
  if (!request.is_object()) reader.fail(std::string("expected a record, found ") + request.type_name());
  reader.no_body();
  // A braced initialiser is evaluated left to right, so with several problems the id's is the one
  // reported.
  return {reader.string("id"), reader.string("url"), reader.string("method"), reader.headers(), std::nullopt};
}

}  // namespace lumaro
