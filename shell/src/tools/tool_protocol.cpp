/*
 * Serves the tool scheme. Each tool webview can fetch only its own document, at a path equal to
 * its label, and can POST app data requests to that path plus "/state". Documents come from
 * ToolSurfaces and always carry the fixed document headers. A state request is size-checked,
 * parsed by parse_state_message and parked in ToolSurfaces. It is then forwarded as an event to
 * the "main" webview, with a timer that answers it as unavailable if nothing resolved it first.
 */
#include "tools/tool_protocol.h"

#include <atomic>

#include "tools/tool_state.h"
#include "tools/tool_surfaces.h"
#include "url/whatwg_url.h"

namespace lumaro {
namespace {

// Read each time a request is parked, so a change made through set_tool_state_expiry applies only
// to requests parked after it; atomic so the setter and the handler never race on it.
std::atomic<long long> expiry_ms{30'000};

// A tool connects only to the tool scheme. Not to its local-host form: here
// nothing answers that name but whatever listens on the loopback address.
constexpr const char* kToolPolicy =
    "sandbox allow-scripts; default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "img-src data: blob:; font-src data:; connect-src lumaro-tool:; webrtc 'block'; "
    "frame-src about:; worker-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'";

fw::SchemeResponse status(int code) { return {code, "", {}, {}}; }

void accept_state(fw::App& app, const std::string& surface, const std::vector<std::uint8_t>& body,
                  fw::SchemeResponder responder) {
  // An oversized body is refused before any parsing, with the same 404 that an unknown path gets.
  if (body.size() > kMaxStateBody) return responder.respond(status(404));
  auto message = parse_state_message({reinterpret_cast<const char*>(body.data()), body.size()});
  if (!message) return responder.respond(status(400));
  auto& surfaces = app.state().get<ToolSurfaces>();
  // accept either parks the responder and returns the event, or has already answered it as
  // unavailable and returns nothing; either way no further reply is owed here.
  auto parked = surfaces.accept(surface, *message, std::move(responder));
  if (!parked) return;
  app.events().emit_to("main", kStateRequestEvent, parked->event);
  // The timer carries only the token, so if the page resolves first or the surface is removed,
  // expire finds no entry and does nothing. The task holds the registry by reference, so the
  // registry must outlive it.
  app.runtime().post_main_after(std::chrono::milliseconds(expiry_ms.load()),
                                [&surfaces, token = parked->token] { surfaces.expire(token); });
}

}  // namespace

void set_tool_state_expiry(std::chrono::milliseconds expiry) { expiry_ms = expiry.count(); }

std::vector<std::pair<std::string, std::string>> document_headers() {
  return {{"content-type", "text/html; charset=utf-8"},
          {"content-security-policy", kToolPolicy},
          {"cache-control", "no-store"},
          {"referrer-policy", "no-referrer"},
          {"x-content-type-options", "nosniff"}};
}

void handle_protocol(fw::App& app, fw::SchemeRequest request, fw::SchemeResponder responder) {
  auto url = url::parse(request.uri);
  const std::string path = url ? url->pathname() : std::string();
  // A webview reaches only paths under its own label: webview "interactive-tool-3" is served GET
  // "/interactive-tool-3" and POST "/interactive-tool-3/state", and anything else gets 404. An
  // unparsable URI yields an empty path, which never matches.
  const std::string own = "/" + request.webview;
  if (request.method == "GET" && path == own) {
    auto html = app.state().get<ToolSurfaces>().document(request.webview);
    // Both outcomes carry the document headers; only a registered document gets a body.
    fw::SchemeResponse response{html ? 200 : 404, "text/html", {}, document_headers()};
    if (html) response.body.assign(html->begin(), html->end());
    return responder.respond(std::move(response));
  }
  if (request.method == "POST" && path == own + "/state") {
    return accept_state(app, request.webview, request.body, std::move(responder));
  }
  responder.respond(status(404));
}

}  // namespace lumaro
