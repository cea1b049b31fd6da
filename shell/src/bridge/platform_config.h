// The build-time configuration of the two remote services (the platform and
// its authentication service) and the rules every other bridge operation
// applies before it touches the network or the secret store: which service
// addresses are acceptable, which request addresses belong to a service, and
// which secure-storage keys the web UI may use. All are pure functions.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "url/whatwg_url.h"

namespace lumaro {

namespace config_errors {
inline constexpr const char* kInvalidConfiguration = "Invalid bundled platform configuration";
inline constexpr const char* kKeyRequired = "Supabase publishable key is required";
inline constexpr const char* kInvalidServer = "Invalid server address";
inline constexpr const char* kInsecureServer = "Server addresses require HTTPS or a loopback development address";
inline constexpr const char* kInvalidRequest = "Invalid request address";
inline constexpr const char* kForeignRequest =
    "Request does not belong to the configured platform or authentication service";
inline constexpr const char* kInvalidStorageKey = "Invalid authentication storage key";
}  // namespace config_errors

struct PlatformConfig {
  std::string platform_url;
  std::string supabase_url;
  std::string supabase_publishable_key;
  std::optional<std::string> posthog_token;
  std::optional<std::string> posthog_host;
  std::optional<std::string> environment;
  std::optional<std::string> release_version;
};

// The record as the web UI receives it: all seven members, null for absent
// optional ones.
nlohmann::json to_json(const PlatformConfig& config);

// Reads and checks a configuration document. Nothing is cached: every call
// reads the document again.
Result<PlatformConfig> read_platform_config(std::string_view document);
// The same for the document embedded at build time.
Result<PlatformConfig> get_platform_config();

// An acceptable service address: HTTPS, or plain HTTP to a loopback host; no
// credentials, query or fragment. A path is kept as the service's base path.
Result<url::Url> base_url(std::string_view text);

// The parsed request address when it lies under "/v1/" of the platform or
// under "/auth/v1/" of the authentication service.
Result<url::Url> endpoint(const PlatformConfig& config, std::string_view text);

// The key itself when the web UI may store the sign-in session under it.
Result<std::string> session_account(std::string_view key);

}  // namespace lumaro
