/*
 * Exposes registering and withdrawing the pending desktop sign-in as two main-thread commands.
 * Each reads its string arguments from the call and delegates to auth_callback. It then settles
 * the call with null, or with the refusal text.
 */
#include "bridge/auth_callback_commands.h"

#include "bridge/auth_callback.h"

namespace lumaro {
namespace {

// Resolves with null, or rejects with the error text.
void settle(fw::CommandContext& ctx, const std::optional<std::string>& error) {
  if (error)
    ctx.responder().reject(*error);
  else
    ctx.responder().resolve();
}

}  // namespace

std::vector<fw::CommandSpec> auth_callback_commands() {
  return {
      {"set_desktop_auth_request", fw::Runs::MainThread,
       [](fw::CommandContext& ctx) {
         // Both arguments are read as they are; set_request itself checks their format before
         // storing them.
         std::string request_id = ctx.args.string("requestId");
         std::string state = ctx.args.string("state");
         settle(ctx, auth_callback::set_request(ctx.app, request_id, state));
       }},
      {"clear_desktop_auth_request", fw::Runs::MainThread,
       [](fw::CommandContext& ctx) {
         settle(ctx, auth_callback::clear_request(ctx.app, ctx.args.string("requestId")));
       }},
  };
}

}  // namespace lumaro
