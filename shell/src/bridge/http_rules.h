// The rules the broker applies to what goes out (method, header names and
// values) and to what comes back (the response head handed to the web UI).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace lumaro::http_rules {

// RFC 9110 token: one or more of the characters allowed in methods and names.
bool is_token(std::string_view text);

// Nothing when the method is one the broker performs; else "Invalid HTTP
// method" (not a token) or "Unsupported HTTP method".
std::optional<std::string> method_error(std::string_view method);

// Nothing when the header may be sent; else "Invalid HTTP header" (not a
// token) or "Unsupported HTTP header" (outside the allowlist, compared in
// lower case).
std::optional<std::string> header_error(std::string_view name);

// Whether a value can be written on the wire: tab, visible ASCII, space and
// bytes above 0x7F; no other control character.
bool valid_header_value(std::string_view value);

// The response head as the web UI receives it: names in lower case, values
// holding anything but printable ASCII or tab left out, the last of repeated
// names winning.
class ResponseHead {
 public:
  // One line as the HTTP client hands it over, line ending included. A status
  // line starts a new head (interim 1xx responses come before the final one).
  void add_line(std::string_view line);
  const nlohmann::json& headers() const { return headers_; }

 private:
  nlohmann::json headers_ = nlohmann::json::object();
};

// An HTTP client error description with every occurrence of the request
// address taken out.
std::string without_address(std::string description, std::string_view address);

}  // namespace lumaro::http_rules
