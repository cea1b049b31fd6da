#pragma once

#include <optional>

#include "framework/invocation.h"

namespace fw {

// Reads one call as the page sends it: {"id", "cmd", "args"} and, for a
// raw-body command, "raw": {"body": base64, "headers": {name: value}}.
// Nothing when the call is malformed. The caller is filled in by the shell.
std::optional<Invocation> invocation_from_request(const json& request);

std::optional<std::vector<std::uint8_t>> base64_decode(const std::string& text);

}  // namespace fw
