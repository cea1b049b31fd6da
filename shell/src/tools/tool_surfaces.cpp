/*
 * Keeps the registry behind tool surfaces: one map from a surface label to its document and
 * optional channel, and one from a request token to a parked app data request waiting on the page.
 * Every operation does its map work inside state_.with, so the two maps change together. accept
 * parks a request under a fresh token. After that, whichever of resolve, expire, remove or clear
 * runs first erases the entry and completes its responder, and any later call finds nothing to do.
 */
#include "tools/tool_surfaces.h"

#include <limits>

namespace lumaro {

void ToolSurfaces::answer_unavailable(Pending& pending) {
  pending.responder.respond(state_response(unavailable_answer(pending.id)));
}

// Labels count up from "interactive-tool-1" and are never reused after removal. At most
// kMaxSurfaces documents exist at once, so a ninth insert fails until one is removed. outcome is
// set inside the locked call and is read only when state_.with returned true.
Result<std::string> ToolSurfaces::insert(std::string html, std::optional<std::string> channel) {
  std::optional<Result<std::string>> outcome;
  bool usable = state_.with([&](State& s) {
    if (s.documents.size() >= kMaxSurfaces) {
      outcome = Result<std::string>::failure("Close an interactive tool before opening another");
    } else if (s.next_surface == std::numeric_limits<std::uint64_t>::max()) {
      outcome = Result<std::string>::failure("Tool surface identity is unavailable");
    } else {
      std::string label = "interactive-tool-" + std::to_string(++s.next_surface);
      s.documents[label] = {std::move(html), std::move(channel)};
      outcome = Result<std::string>(std::move(label));
    }
  });
  return usable ? std::move(*outcome) : Result<std::string>::failure(kToolsUnavailable);
}

Result<bool> ToolSurfaces::contains(const std::string& label) {
  bool found = false;
  if (!state_.with([&](State& s) { found = s.documents.contains(label); })) {
    return Result<bool>::failure(kToolsUnavailable);
  }
  return found;
}

std::optional<std::string> ToolSurfaces::document(const std::string& label) {
  std::optional<std::string> html;
  // The result of with is ignored here, so an unavailable registry reads like a missing document.
  state_.with([&](State& s) {
    if (auto it = s.documents.find(label); it != s.documents.end()) html = it->second.html;
  });
  return html;
}

// Removing a surface also answers each of its parked requests as unavailable, so no responder is
// left waiting on a vanished surface; requests of other surfaces stay parked.
void ToolSurfaces::remove(const std::string& label) {
  state_.with([&](State& s) {
    s.documents.erase(label);
    for (auto it = s.pending.begin(); it != s.pending.end();) {
      if (it->second.surface != label) {
        ++it;
        continue;
      }
      // The entry is moved out and erased before responding, and the iterator returned by erase
      // keeps the loop valid.
      Pending pending = std::move(it->second);
      it = s.pending.erase(it);
      answer_unavailable(pending);
    }
  });
}

void ToolSurfaces::clear() {
  state_.with([&](State& s) {
    s.documents.clear();
    // Moving the map out leaves s.pending valid but unspecified, hence the clear; each moved entry
    // is then answered as unavailable.
    auto pending = std::move(s.pending);
    s.pending.clear();
    for (auto& [token, entry] : pending) answer_unavailable(entry);
  });
}

// Returns the first reason found, in this order: unknown surface or channel mismatch (a surface
// without a channel takes no requests), id empty or over 128 bytes, set limits, 64 requests
// already on this surface, 256 overall, token counter spent. Counting this surface's requests
// walks the whole pending map.
std::optional<std::string> ToolSurfaces::refusal(State& s, const std::string& surface, const StateMessage& m) {
  auto doc = s.documents.find(surface);
  if (doc == s.documents.end() || !doc->second.channel || *doc->second.channel != m.channel) return "channel";
  if (m.id.empty() || m.id.size() > 128) return "id";
  if (m.is_set) {
    // at() suits here because a set message always carries revision and data, and revision_ok has
    // already made revision a non-negative integer.
    const auto& revision = m.request.at("revision");
    if (revision.get<std::uint64_t>() > kMaxRevision || !valid_json(m.request.at("data"))) return "limits";
  }
  std::size_t mine = 0;
  for (const auto& [token, entry] : s.pending) mine += entry.surface == surface;
  if (mine >= kMaxPendingPerSurface) return "surface full";
  if (s.pending.size() >= kMaxPending) return "full";
  if (s.next_token == std::numeric_limits<std::uint64_t>::max()) return "tokens";
  return std::nullopt;
}

std::optional<ToolSurfaces::Parked> ToolSurfaces::accept(const std::string& surface, const StateMessage& message,
                                                         fw::SchemeResponder responder) {
  // The refusal reason is not passed on: every refused caller gets the same unavailable reply.
  std::optional<Parked> parked;
  bool refused = true;
  state_.with([&](State& s) {
    if (refusal(s, surface, message)) return;
    refused = false;
    // Tokens count up from "1". The event carries surface, token, channel and the full request, so
    // the page can answer through resolve with the same token.
    std::string token = std::to_string(++s.next_token);
    s.pending.emplace(token, Pending{surface, message.id, responder});
    nlohmann::json event;
    event["surface"] = surface;
    event["token"] = token;
    event["channel"] = message.channel;
    event["request"] = message.request;
    parked = Parked{token, std::move(event)};
  });
  // A refused request is answered after the locked call returns, using the responder that was not
  // stored.
  if (refused) responder.respond(state_response(unavailable_answer(message.id)));
  return parked;
}

// This is the call the timer from accept_state makes; a token already resolved or removed is gone
// from the map, and the call does nothing.
void ToolSurfaces::expire(const std::string& token) {
  state_.with([&](State& s) {
    auto it = s.pending.find(token);
    if (it == s.pending.end()) return;
    Pending pending = std::move(it->second);
    s.pending.erase(it);
    answer_unavailable(pending);
  });
}

// An unknown token returns true with nothing sent, since the request may have expired or been
// removed. A known token answered for another surface or request id is an error and stays parked.
// answer must carry a string id for at() to read. The body sent is text as given; state_response
// only supplies status and headers.
Result<bool> ToolSurfaces::resolve(const std::string& surface, const std::string& token, const nlohmann::json& answer,
                                   const std::string& text) {
  std::optional<std::string> error;
  bool usable = state_.with([&](State& s) {
    auto it = s.pending.find(token);
    if (it == s.pending.end()) return;
    if (it->second.surface != surface || it->second.id != answer.at("id").get<std::string>()) {
      error = "The app data response belongs to another request";
      return;
    }
    Pending pending = std::move(it->second);
    s.pending.erase(it);
    fw::SchemeResponse response = state_response(answer);
    response.body.assign(text.begin(), text.end());
    pending.responder.respond(std::move(response));
  });
  if (!usable) return Result<bool>::failure(kAppDataUnavailable);
  if (error) return Result<bool>::failure(*error);
  return true;
}

std::size_t ToolSurfaces::pending_count() {
  std::size_t count = 0;
  state_.with([&](State& s) { count = s.pending.size(); });
  return count;
}

}  // namespace lumaro
