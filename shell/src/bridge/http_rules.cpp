/*
 * Applies the broker's wire rules: RFC 9110 token checks, allowlists for methods (matched exactly,
 * so case matters) and header names (matched after lowering), byte checks on outgoing header
 * values, and the filter for response heads. ResponseHead takes raw header lines one at a time
 * into a JSON object that each status line resets, so only the last response's head remains.
 * without_address strips the request URL out of client error text.
 */
#include "bridge/http_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lumaro::http_rules {
namespace {

// Compared byte for byte, so "get" passes is_token but is refused as unsupported.
constexpr std::array<std::string_view, 5> kMethods = {"GET", "POST", "PUT", "DELETE", "PATCH"};
// Entries are lower case because header_error lowers the name before the lookup.
constexpr std::array<std::string_view, 8> kHeaders = {"accept",        "accept-language",       "apikey",
                                                      "authorization", "content-type",          "if-match",
                                                      "x-client-info", "x-supabase-api-version"};

bool is_tchar(unsigned char c) {
  // is_token rejects bytes of 0x80 and above before this runs, so a locale that counts high bytes
  // as letters cannot let them through.
  return std::isalnum(c) != 0 ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool printable(std::string_view value) {
  // Stricter than valid_header_value: bytes above 0x7E fail here, so a response value with
  // non-ASCII bytes is dropped, not passed on.
  return std::all_of(value.begin(), value.end(), [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

}  // namespace

bool is_token(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80 && is_tchar(c); });
}

std::optional<std::string> method_error(std::string_view method) {
  if (!is_token(method)) return "Invalid HTTP method";
  if (std::find(kMethods.begin(), kMethods.end(), method) == kMethods.end()) return "Unsupported HTTP method";
  return std::nullopt;
}

std::optional<std::string> header_error(std::string_view name) {
  if (!is_token(name)) return "Invalid HTTP header";
  if (std::find(kHeaders.begin(), kHeaders.end(), lower(name)) == kHeaders.end()) return "Unsupported HTTP header";
  return std::nullopt;
}

bool valid_header_value(std::string_view value) {
  // Example: "a\tb" passes, while CR, LF or DEL fails, which keeps a value from ending its line
  // and starting another header.
  return std::all_of(value.begin(), value.end(), [](unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); });
}

void ResponseHead::add_line(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A fresh object per status line throws away the headers of an interim response, so headers()
    // holds only the final response's.
    headers_ = nlohmann::json::object();
    return;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return;  // blank line, or a folded continuation
  std::string_view name = line.substr(0, colon);
  std::string_view value = trim(line.substr(colon + 1));
  if (!is_token(name)) return;
  std::string key = lower(name);
  // A value that fails leaves the key untouched, so an earlier value of a repeated name survives.
  if (printable(value)) {
    headers_[key] = std::string(value);
  }
}

std::string without_address(std::string description, std::string_view address) {
  if (address.empty()) return description;
  // The search resumes at the erase point, so an address formed by the text joined across a
  // removal is also removed. An empty address has to return early: find of an empty string matches
  // at every position and the loop would never end.
  for (auto at = description.find(address); at != std::string::npos; at = description.find(address, at)) {
    description.erase(at, address.size());
  }
  return description;
}

}  // namespace lumaro::http_rules
