/*
 * Looks up the extension, ignoring case, in a fixed table. A missing or unknown extension gives
 * application/octet-stream.
 */
#include "framework/mime.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace fw {

std::string mime_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"ico", "image/vnd.microsoft.icon"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      {"ttf", "font/ttf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
      {"map", "application/json"},
  }};
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory name. For example, "a.b/readme" has no
  // extension, while "x/App.JS" yields "js" and so text/javascript.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  // A trailing dot leaves an empty extension, which matches nothing. Only the last dot counts, so
  // "a.tar.gz" is looked up as "gz".
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const auto& [extension, type] : kTypes)
    if (extension == ext) return std::string(type);
  return "application/octet-stream";
}

}  // namespace fw
