#include "framework/builtin_commands.h"

#include "framework/app.h"

namespace fw {
namespace {

CommandSpec app_query(std::string name, std::function<json(App&)> read) {
  return {std::move(name), Runs::MainThread, returning([read](CommandContext& ctx) { return read(ctx.app); }), "app"};
}

std::int64_t listener_id(CommandContext& ctx) {
  const json& id = ctx.args.value("handler");
  if (!id.is_number_integer()) {
    throw ArgumentError(argument_error_text(ctx.invocation.command, "handler", "expected an integer"));
  }
  return id.get<std::int64_t>();
}

}  // namespace

std::vector<CommandSpec> builtin_commands() {
  std::vector<CommandSpec> commands;
  commands.push_back(app_query("name", [](App& app) { return app.info().name; }));
  commands.push_back(app_query("version", [](App& app) { return app.info().version; }));
  commands.push_back(app_query("identifier", [](App& app) { return app.info().identifier; }));
  commands.push_back({"listen", Runs::MainThread, returning([](CommandContext& ctx) -> json {
                        ctx.app.events().listen(ctx.invocation.caller.webview, ctx.args.string("event"), listener_id(ctx));
                        return nullptr;
                      }),
                      "event"});
  commands.push_back({"unlisten", Runs::MainThread, returning([](CommandContext& ctx) -> json {
                        ctx.app.events().unlisten(ctx.invocation.caller.webview, ctx.args.string("event"),
                                                  listener_id(ctx));
                        return nullptr;
                      }),
                      "event"});
  commands.push_back({"emit", Runs::MainThread, returning([](CommandContext& ctx) -> json {
                        const json& payload = ctx.invocation.args.value("payload", json(nullptr));
                        ctx.app.events().emit(ctx.args.string("event"), payload);
                        return nullptr;
                      }),
                      "event"});
  commands.push_back({"emit_to", Runs::MainThread, returning([](CommandContext& ctx) -> json {
                        const json& payload = ctx.invocation.args.value("payload", json(nullptr));
                        ctx.app.events().emit_to(ctx.args.string("target"), ctx.args.string("event"), payload);
                        return nullptr;
                      }),
                      "event"});
  return commands;
}

}  // namespace fw
