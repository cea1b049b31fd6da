/*
 * Reads the build-time client configuration and applies the broker's URL policy.
 * read_platform_config parses the JSON and requires both service URLs to pass base_url and the
 * publishable key to hold more than white space. endpoint accepts a request URL only on the same
 * origin as a service and under its "/v1/" or "/auth/v1/" path. session_account checks storage key
 * names against a fixed base and a small byte set.
 */
#include "bridge/platform_config.h"

#include <cstdint>

#include "common/build_settings.h"

namespace lumaro {
namespace {

using nlohmann::json;

constexpr std::size_t kMaxStorageKey = 128;
constexpr std::string_view kSessionBase = "orvanel.auth.session";

std::string required_string(const json& document, const char* key) {
  const json& value = document.at(key);  // throws when missing
  if (!value.is_string()) throw std::invalid_argument(key);
  return value.get<std::string>();
}

std::optional<std::string> optional_string(const json& document, const char* key) {
  auto it = document.find(key);
  // An absent key and an explicit null both become nullopt, and to_json writes null for either.
  if (it == document.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(key);
  return it->get<std::string>();
}

std::optional<PlatformConfig> parse_document(std::string_view document) {
  try {
    json parsed = json::parse(document);
    if (!parsed.is_object()) return std::nullopt;
    return PlatformConfig{required_string(parsed, "platformUrl"),
                          required_string(parsed, "supabaseUrl"),
                          required_string(parsed, "supabasePublishableKey"),
                          optional_string(parsed, "posthogToken"),
                          optional_string(parsed, "posthogHost"),
                          optional_string(parsed, "environment"),
                          optional_string(parsed, "releaseVersion")};
  } catch (const std::exception&) {
    // Catches the parser's errors, at()'s missing-key error and the invalid_argument thrown above
    // alike, so any malformed document ends as nullopt.
    return std::nullopt;
  }
}

// Unicode White_Space code points.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at `at`; returns the code point and its length,
// or U+FFFD and 1 for a malformed byte.
std::pair<char32_t, std::size_t> decode_at(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(at);
  // The lead byte's high bits give the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four;
  // a continuation byte or 0xF8 and above as a lead gives 0.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the text also counts as one malformed byte.
  if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
  if (length == 1) return {lead, 1};
  // Keeps the lead's payload bits: for length 2, 0x7F >> 2 is 0x1F, five bits.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
    // Example: C2 A0 gives (0x02 << 6) | 0x20 = 0xA0, the no-break space.
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  return {c, length};
}

// U+FFFD is not white space, so a malformed byte makes the text count as non-blank; an empty text
// returns true and its key is refused.
bool only_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = decode_at(text, at);
    if (!is_white_space(c)) return false;
    at += length;
  }
  return true;
}

bool is_loopback_host(const url::Url& url) {
  const std::string& host = url.hostname();
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

bool same_origin(const url::Url& a, const url::Url& b) {
  return a.scheme() == b.scheme() && a.hostname() == b.hostname() && a.port_number() == b.port_number();
}

// Whether `request` lies under `suffix` of the service at `service`.
Result<bool> belongs_to(const std::string& service, std::string_view suffix, const url::Url& request) {
  auto base = base_url(service);
  if (!base) return Result<bool>::failure(base.error());
  std::string prefix = base.value().pathname();
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  // Trailing slashes are trimmed first, so bases "/base/" and "/base" both give "/base/v1/"; the
  // final slash keeps "/base/v1x" from matching.
  prefix += suffix;
  return same_origin(base.value(), request) && request.pathname().starts_with(prefix);
}

bool is_storage_key_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

json to_json(const PlatformConfig& config) {
  auto nullable = [](const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); };
  return {{"platformUrl", config.platform_url},
          {"supabaseUrl", config.supabase_url},
          {"supabasePublishableKey", config.supabase_publishable_key},
          {"posthogToken", nullable(config.posthog_token)},
          {"posthogHost", nullable(config.posthog_host)},
          {"environment", nullable(config.environment)},
          {"releaseVersion", nullable(config.release_version)}};
}

Result<PlatformConfig> read_platform_config(std::string_view document) {
  auto config = parse_document(document);
  if (!config) return Result<PlatformConfig>::failure(config_errors::kInvalidConfiguration);
  if (auto platform = base_url(config->platform_url); !platform) {
    return Result<PlatformConfig>::failure(platform.error());
  }
  if (auto supabase = base_url(config->supabase_url); !supabase) {
    return Result<PlatformConfig>::failure(supabase.error());
  }
  // Checked after the URLs, so a document with both a bad URL and a blank key reports the URL.
  if (only_white_space(config->supabase_publishable_key)) {
    return Result<PlatformConfig>::failure(config_errors::kKeyRequired);
  }
  return std::move(*config);
}

Result<PlatformConfig> get_platform_config() { return read_platform_config(build::kClientConfiguration); }

Result<url::Url> base_url(std::string_view text) {
  auto parsed = url::parse(text);
  if (!parsed) return Result<url::Url>::failure(config_errors::kInvalidServer);
  const url::Url& url = *parsed;
  // Plain http is allowed only for the loopback hosts.
  bool scheme_ok = url.scheme() == "https" || (url.scheme() == "http" && is_loopback_host(url));
  bool bare = url.username().empty() && url.password().empty() && !url.query() && !url.fragment();
  if (!scheme_ok || !bare) return Result<url::Url>::failure(config_errors::kInsecureServer);
  return std::move(*parsed);
}

Result<url::Url> endpoint(const PlatformConfig& config, std::string_view text) {
  auto parsed = url::parse(text);
  // A request URL may carry a query, unlike a service base, but no credentials or fragment.
  if (!parsed || !parsed->username().empty() || !parsed->password().empty() || parsed->fragment()) {
    return Result<url::Url>::failure(config_errors::kInvalidRequest);
  }
  auto platform = belongs_to(config.platform_url, "/v1/", *parsed);
  // A service base that fails base_url fails the request with its own error instead of falling
  // through to the next service.
  if (!platform) return Result<url::Url>::failure(platform.error());
  if (platform.value()) return std::move(*parsed);
  auto auth = belongs_to(config.supabase_url, "/auth/v1/", *parsed);
  if (!auth) return Result<url::Url>::failure(auth.error());
  if (auth.value()) return std::move(*parsed);
  return Result<url::Url>::failure(config_errors::kForeignRequest);
}

Result<std::string> session_account(std::string_view key) {
  auto refuse = [] { return Result<std::string>::failure(config_errors::kInvalidStorageKey); };
  if (key.size() > kMaxStorageKey) return refuse();
  // The index is read only when the key is longer than the base, since an equal key already
  // matched the first clause; base plus "-a" passes, base plus "a" does not.
  bool named = key == kSessionBase || (key.starts_with(kSessionBase) && key[kSessionBase.size()] == '-');
  if (!named) return refuse();
  // Every byte, base included, must be a letter, digit, dot or hyphen.
  for (char c : key) {
    if (!is_storage_key_byte(c)) return refuse();
  }
  return std::string(key);
}

}  // namespace lumaro
