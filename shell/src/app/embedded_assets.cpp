/*
 * Exposes the linked-in web UI as a span running from the begin symbol, with its size taken as end
 * minus begin.
 */
#include "app/embedded_assets.h"

extern "C" const std::uint8_t lumaro_assets_begin[];
extern "C" const std::uint8_t lumaro_assets_end[];

namespace lumaro {

std::span<const std::uint8_t> embedded_assets() {
  return {lumaro_assets_begin, static_cast<std::size_t>(lumaro_assets_end - lumaro_assets_begin)};
}

}  // namespace lumaro
