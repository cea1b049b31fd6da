#pragma once

#include <string>
#include <string_view>

namespace fw {

// The MIME type served for a file, from its extension.
std::string mime_type(std::string_view path);

}  // namespace fw
