#pragma once

#include <chrono>

#include "framework/app.h"
#include "framework/scheme.h"

namespace lumaro {

inline constexpr const char* kToolScheme = "lumaro-tool";

// How long a tool's app data request waits for the page's answer.
void set_tool_state_expiry(std::chrono::milliseconds expiry);

// Answers every request of the tool scheme: a surface's own document, and its
// app data requests, held until the page answers or they expire.
void handle_protocol(fw::App& app, fw::SchemeRequest request, fw::SchemeResponder responder);

// The document headers of a tool surface, in order.
std::vector<std::pair<std::string, std::string>> document_headers();

}  // namespace lumaro
