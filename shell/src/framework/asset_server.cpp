/*
 * Serves requests from the asset table. A request path is stripped of its query and fragment,
 * percent-decoded, then tried as a file, as a .html page and as a folder index, falling back to
 * /index.html. HTML responses also carry a Content-Security-Policy built from the configured
 * policy plus the table's script hashes.
 */
#include "framework/asset_server.h"

#include <optional>

#include "framework/mime.h"

namespace fw {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A % needs two following characters; a malformed escape such as %zz is copied unchanged.
    if (in[i] == '%' && i + 2 < in.size()) {
      int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

}  // namespace

std::string page_policy(std::string_view policy, const std::vector<std::string>& script_hashes,
                        const std::vector<std::string>& inline_hashes) {
  std::string extra;
  for (const auto& h : script_hashes) extra += " " + h;
  for (const auto& h : inline_hashes) extra += " " + h;
  std::string out(policy);
  // Only the first script-src directive is extended; a policy without one is returned unchanged.
  std::size_t at = out.find("script-src");
  if (at == std::string::npos) return out;
  std::size_t end = out.find(';', at);
  // Hashes go before the directive's ';', or at the end when it is the last directive: script-src
  // 'self'; img-src * becomes script-src 'self' 'sha256-…'; img-src *.
  out.insert(end == std::string::npos ? out.size() : end, extra);
  return out;
}

std::string AssetServer::normalise(std::string_view request_path) {
  // Example: /docs/?x=1 becomes /docs/ and then docs; an empty path or / becomes index.html.
  std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Decoding happens after the trailing slash is removed, so an encoded %2F at the end stays part
  // of the name.
  std::string decoded = percent_decode(path);
  std::string_view rest = decoded;
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return rest.empty() ? std::string("index.html") : std::string(rest);
}

AssetResponse AssetServer::serve(std::string_view request_path) const {
  const std::string name = normalise(request_path);
  std::optional<Asset> asset;
  // For docs the order is /docs, /docs.html, then /docs/index.html, and the first hit wins.
  for (const std::string& candidate : {"/" + name, "/" + name + ".html", "/" + name + "/index.html"}) {
    if ((asset = table_.find(candidate))) break;
  }
  // Unknown paths get the single page; 404 is returned only when the pack has no /index.html.
  if (!asset) asset = table_.find("/index.html");
  if (!asset) return {404, {}, "text/plain", {}, {}};
  auto body = decompress(*asset);
  // An entry that fails to decompress gives 500, naming the asset that failed.
  if (!body) return {500, std::string(asset->path), "text/plain", {}, {}};
  AssetResponse response{200, std::string(asset->path), mime_type(asset->path), std::move(*body), {}};
  if (asset->path.ends_with(".html")) {
    response.headers.emplace_back("Content-Security-Policy",
                                  page_policy(policy_, table_.script_hashes(), table_.inline_hashes(asset->path)));
  }
  return response;
}

}  // namespace fw
