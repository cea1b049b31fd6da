/*
 * Registers the read, write and remove commands for the saved sign-in session as async commands.
 * Each command takes the storage key from the call and passes auth_session the AuthSessionReads
 * state, the blocking pool, the bundle identifier as the secret-store service, and the call's
 * responder. It then returns; the result arrives later through that responder.
 */
#include "bridge/auth_session_commands.h"

#include "bridge/auth_session_store.h"
#include "framework/app.h"

namespace lumaro {
namespace {

// AuthSessionReads must already be in the application state before any of these commands runs.
AuthSessionReads& reads(fw::CommandContext& ctx) { return ctx.app.state().get<AuthSessionReads>(); }
// The secret store's service: the bundle identifier.
const std::string& service(fw::CommandContext& ctx) { return ctx.app.info().identifier; }

}  // namespace

std::vector<fw::CommandSpec> auth_session_commands() {
  return {
      {"read_auth_session", fw::Runs::Async,
       [](fw::CommandContext& ctx) {
         // A read may join a lookup that is already in flight for the same item instead of
         // starting its own.
         auth_session::read(reads(ctx), ctx.app.blocking_pool(), service(ctx), ctx.args.string("key"), ctx.responder());
       }},
      {"write_auth_session", fw::Runs::Async,
       [](fw::CommandContext& ctx) {
         std::string key = ctx.args.string("key");
         std::string value = ctx.args.string("value");
         auth_session::write(reads(ctx), ctx.app.blocking_pool(), service(ctx), key, value, ctx.responder());
       }},
      {"remove_auth_session", fw::Runs::Async,
       [](fw::CommandContext& ctx) {
         auth_session::remove(reads(ctx), ctx.app.blocking_pool(), service(ctx), ctx.args.string("key"),
                              ctx.responder());
       }},
  };
}

}  // namespace lumaro
