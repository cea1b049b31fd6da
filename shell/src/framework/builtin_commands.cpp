/*
 * Lists the commands every app gets: the app's name, version and identifier; event listen,
 * unlisten, emit and emit_to; and the notification plugin. Each spec runs on the main thread under
 * a scope string, which is app, event or plugin:notification. Parameter mistakes are raised as
 * ArgumentError with the usual text.
 */
#include "framework/builtin_commands.h"

#include "framework/app.h"

namespace fw {
namespace {

CommandSpec app_query(std::string name, std::function<json(App&)> read) {
  // The reader is copied into the handler, which gives it only the app.
  return {std::move(name), Runs::MainThread, returning([read](CommandContext& ctx) { return read(ctx.app); }), "app"};
}

std::int64_t listener_id(CommandContext& ctx) {
  // value throws when handler is missing. The check then rejects non-integers, such as 1.5 or "1",
  // before the conversion.
  const json& id = ctx.args.value("handler");
  if (!id.is_number_integer()) {
    throw ArgumentError(argument_error_text(ctx.invocation.command, "handler", "expected an integer"));
  }
  return id.get<std::int64_t>();
}

std::vector<CommandSpec> notification_commands() {
  const std::string scope = "plugin:notification";
  // Builds a handler that returns the fixed value whatever the arguments are.
  auto answer = [scope](std::string name, json value) {
    return CommandSpec{std::move(name), Runs::MainThread, returning([value](CommandContext&) { return value; }), scope};
  };
  // Desktop notifications need no permission of their own on this system.
  std::vector<CommandSpec> commands = {answer("is_permission_granted", true), answer("request_permission", "granted")};
  commands.push_back(
      {"notify", Runs::MainThread, returning([](CommandContext& ctx) -> json {
         const json& options = ctx.args.value("options");
         // options must be an object whose title is a string; body, when present, must be a string
         // too.
         if (!options.is_object() || !options.contains("title") || !options["title"].is_string()) {
           throw ArgumentError(argument_error_text(ctx.invocation.command, "options", "expected a title"));
         }
         if (options.contains("body") && !options["body"].is_string()) {
           throw ArgumentError(argument_error_text(ctx.invocation.command, "options", "body must be text"));
         }
         // A missing body becomes the empty string.
         const std::string body = options.value("body", std::string());
         // extra may be any JSON and is passed on serialized, so a missing extra becomes the text
         // null.
         const std::string extra = options.value("extra", json(nullptr)).dump();
         // The desktop reports failure as an error text, which becomes a CommandError.
         if (auto error = ctx.app.desktop().notify(options["title"].get<std::string>(), body, extra)) {
           throw CommandError(*error);
         }
         return nullptr;
       }),
       scope});
  return commands;
}

}  // namespace

std::vector<CommandSpec> builtin_commands() {
  std::vector<CommandSpec> commands;
  commands.push_back(app_query("name", [](App& app) { return app.info().name; }));
  commands.push_back(app_query("version", [](App& app) { return app.info().version; }));
  commands.push_back(app_query("identifier", [](App& app) { return app.info().identifier; }));
  commands.push_back({"listen", Runs::MainThread, returning([](CommandContext& ctx) -> json {
                        // Listeners are registered per calling webview, under the event name and
                        // the integer handler id.
                        ctx.app.events().listen(ctx.invocation.caller.webview, ctx.args.string("event"),
                                                listener_id(ctx));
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
                        // payload is read straight from the raw arguments because it may be
                        // absent, which Arguments::value would reject; a missing payload means
                        // null.
                        const json& payload = ctx.invocation.args.value("payload", json(nullptr));
                        ctx.app.events().emit(ctx.args.string("event"), payload);
                        return nullptr;
                      }),
                      "event"});
  commands.push_back({"emit_to", Runs::MainThread, returning([](CommandContext& ctx) -> json {
                        const json& payload = ctx.invocation.args.value("payload", json(nullptr));
                        // target names the receiver; event and payload are read as in emit.
                        ctx.app.events().emit_to(ctx.args.string("target"), ctx.args.string("event"), payload);
                        return nullptr;
                      }),
                      "event"});
  for (auto& command : notification_commands()) commands.push_back(std::move(command));
  return commands;
}

}  // namespace fw
