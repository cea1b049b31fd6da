/*
 * Keeps the one desktop sign-in the web UI waits for and matches incoming callback URLs against
 * it. set_request and clear_request change the pending entry in AuthCallbacks under its guard.
 * receive parses a URL of the application's own scheme, compares both fields with the entry and,
 * on a match, raises the main window and emits the event to it. All three report an unusable
 * guarded state as kStateUnavailable.
 */
#include "bridge/auth_callback.h"

#include <algorithm>
#include <exception>

#include "app/configuration.h"
#include "bridge/auth_callbacks.h"
#include "bridge/callback_url.h"

namespace lumaro::auth_callback {
namespace {

constexpr std::size_t kMaxTokenBytes = 256;

// Only ASCII letters, digits, underscore and hyphen pass; any other byte, including every byte of
// a non-ASCII character, fails.
bool token_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool matches(const std::optional<PendingSignIn>& pending, const CallbackParams& callback) {
  // Both the request identifier and the state must equal the registration, and with no
  // registration nothing matches.
  return pending && pending->request_id == callback.request_id && pending->state == callback.state;
}

std::optional<std::string> emit(fw::App& app, const CallbackParams& callback) {
  try {
    app.events().emit_to(kMainLabel, kEvent,
                         {{"route", "desktop-auth"}, {"request_id", callback.request_id}, {"state", callback.state}});
  } catch (const std::exception& error) {
    // A failed emission becomes the returned error text instead of an exception.
    return std::string(error.what());
  }
  return std::nullopt;
}

}  // namespace

bool valid_token(const std::string& text) {
  // Example: "abc-1" passes, while "", a 257-byte string or "a b" fails.
  return !text.empty() && text.size() <= kMaxTokenBytes && std::all_of(text.begin(), text.end(), token_byte);
}

std::optional<std::string> set_request(fw::App& app, const std::string& request_id, const std::string& state) {
  if (!valid_token(request_id) || !valid_token(state)) return std::string(kInvalidRequest);
  bool usable = app.state().get<AuthCallbacks>().pending.with([&](std::optional<PendingSignIn>& pending) {
    // Assignment replaces any earlier registration, so only the latest sign-in can be completed.
    pending = PendingSignIn{request_id, state};
  });
  if (!usable) return std::string(kStateUnavailable);
  return std::nullopt;
}

std::optional<std::string> clear_request(fw::App& app, const std::string& request_id) {
  bool usable = app.state().get<AuthCallbacks>().pending.with([&](std::optional<PendingSignIn>& pending) {
    // A different identifier leaves the registration alone, so a late clear from an older sign-in
    // cannot withdraw a newer one.
    if (pending && pending->request_id == request_id) pending.reset();
  });
  if (!usable) return std::string(kStateUnavailable);
  return std::nullopt;
}

std::optional<std::string> receive(fw::App& app, const std::string& url) {
  // The application's identifier serves as the expected scheme; a URL that is not a callback is
  // ignored without error.
  auto callback = parse_callback_url(url, app.info().identifier);
  if (!callback) return std::nullopt;
  bool matched = false;
  bool usable = app.state().get<AuthCallbacks>().pending.with(
      [&](const std::optional<PendingSignIn>& pending) { matched = matches(pending, *callback); });
  if (!usable) return std::string(kStateUnavailable);
  // A match leaves the registration in place; only the comparison runs under the guard, and the
  // window and the event follow after it.
  if (!matched) return std::nullopt;
  // The window is brought forward before the event is emitted.
  app.runtime().present_window(kMainLabel);
  return emit(app, *callback);
}

}  // namespace lumaro::auth_callback
