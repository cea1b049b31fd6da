#pragma once

#include <cstdint>
#include <span>

namespace lumaro {

// The built web UI, packed at build time and linked into the executable.
std::span<const std::uint8_t> embedded_assets();

}  // namespace lumaro
