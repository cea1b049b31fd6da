// Serves brokered requests: checks them against the endpoint policy and the
// method, header and size rules, registers them for cancellation and hands
// them to the network engine, which streams the response to the channel as
// one "headers" message, "chunk" messages and one "end" message.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include "bridge/network_request.h"
#include "bridge/platform_requests.h"
#include "framework/invocation.h"
#include "framework/outbox.h"

namespace lumaro {

// Where one request's messages go; false when the receiver is gone. The
// request belongs to the page's document and ends with it.
struct ResponseChannel {
  std::function<bool(const nlohmann::json& message)> send;
  std::function<bool(std::span<const std::uint8_t> bytes)> send_chunk;
  fw::PageRef page;
};

inline constexpr std::size_t kMaxRequestId = 128;
// The largest file the web UI uploads, and room for the multipart envelope
// around it: the boundary lines and the part's headers with a file name of up
// to 255 characters take well under 2 KiB, so 64 KiB is a bound, not a fit.
inline constexpr std::size_t kMaxUploadFile = 10 * 1024 * 1024;
inline constexpr std::size_t kMultipartEnvelope = 64 * 1024;
inline constexpr std::size_t kMaxRequestBody = kMaxUploadFile + kMultipartEnvelope;

// Settles `responder` with null after the "end" message, or with the reason
// the request failed. Returns once the request is checked and handed over;
// the transfer runs on the network thread.
void serve_platform_request(PlatformRequests& requests, NetworkRequest request, ResponseChannel channel,
                            fw::Responder responder);

// Cancels the running request with this id, or remembers the id so that its
// request fails when it arrives. An error text, or nothing.
std::optional<std::string> cancel_platform_request(PlatformRequests& requests, const std::string& id);

// Cancels every request of a document that its webview no longer shows.
void cancel_page_requests(PlatformRequests& requests, const fw::PageRef& page);

}  // namespace lumaro
