#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/asset_pack.h"

namespace fw {

struct AssetResponse {
  int status = 200;
  std::string path;  // the asset actually served
  std::string mime;
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The policy sent with an HTML page: the configured policy with the script
// hashes and the page's inline-script hashes appended to script-src only.
std::string page_policy(std::string_view policy, const std::vector<std::string>& script_hashes,
                        const std::vector<std::string>& inline_hashes);

// Serves the application's own origin from the embedded table. Unknown paths
// fall back to the single page, so client-side routes survive a reload.
class AssetServer {
 public:
  AssetServer(const AssetTable& table, std::string policy) : table_(table), policy_(std::move(policy)) {}

  AssetResponse serve(std::string_view request_path) const;
  static std::string normalise(std::string_view request_path);

 private:
  const AssetTable& table_;
  std::string policy_;
};

}  // namespace fw
