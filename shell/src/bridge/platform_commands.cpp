/*
 * Registers the three platform commands and adapts their arguments. platform_request reads the
 * request description, takes the body from the call's raw body, resolves the named channel and
 * hands everything to the broker, which settles the responder later; the config and cancel
 * commands answer at once on the main thread.
 */
#include "bridge/platform_commands.h"

#include "bridge/platform_broker.h"
#include "bridge/platform_config.h"
#include "framework/app.h"

namespace lumaro {
namespace {

// The page's channel. A send fails once the page's document is gone; a page
// that stops reading cancels its request instead.
ResponseChannel response_channel(fw::Channel channel) {
  // Each lambda holds its own copy of the channel, so the ResponseChannel stays usable after this
  // returns.
  return {[channel](const nlohmann::json& message) { return channel.send(message); },
          [channel](std::span<const std::uint8_t> bytes) {
            // Each piece becomes a "chunk" message with the bytes attached under "bytes".
            return channel.send_with_bytes({{"kind", "chunk"}}, "bytes", bytes);
          },
          channel.page()};
}

void get_config(fw::CommandContext& ctx) {
  auto config = get_platform_config();
  if (!config) return ctx.responder().reject(config.error());
  ctx.responder().resolve(to_json(config.value()));
}

void platform_request(fw::CommandContext& ctx) {
  const std::string& command = ctx.invocation.command;
  NetworkRequest request = read_network_request(command, ctx.args.value("request"));
  // Without a raw body the body stays nullopt, and the transfer then sends an empty body only for
  // POST, PUT and PATCH.
  if (ctx.invocation.has_raw) request.body = std::move(ctx.invocation.raw.body);
  auto channel = ctx.app.channel(ctx.invocation.caller, ctx.args.value("channel"));
  // Thrown like the reader's errors, so a bad channel is reported in the same form as a bad
  // request member.
  if (!channel) throw fw::ArgumentError(fw::argument_error_text(command, "channel", "expected a command channel"));
  serve_platform_request(ctx.app.state().get<PlatformRequests>(), std::move(request), response_channel(*channel),
                         ctx.responder());
}

void cancel_request(fw::CommandContext& ctx) {
  std::string id = ctx.args.string("id");
  auto error = cancel_platform_request(ctx.app.state().get<PlatformRequests>(), id);
  if (error) return ctx.responder().reject(*error);
  ctx.responder().resolve(nullptr);
}

}  // namespace

std::vector<fw::CommandSpec> platform_commands() {
  return {
      {"get_platform_config", fw::Runs::MainThread, get_config, {}},
      {"platform_request", fw::Runs::Async, platform_request, {}},
      {"cancel_platform_request", fw::Runs::MainThread, cancel_request, {}},
  };
}

}  // namespace lumaro
