/*
 * Derives a command's invoke name and its permission identifiers, and adapts bodies that answer at
 * once to the responder-based body type.
 */
#include "framework/command.h"

#include <algorithm>

namespace fw {
namespace {

// For example, scope "os" and name "open_uri" give "os:allow-open-uri", while an unscoped
// "save_file" gives "allow-save-file".
std::string permission(const CommandSpec& spec, const char* verb) {
  std::string kebab = spec.name;
  std::replace(kebab.begin(), kebab.end(), '_', '-');
  std::string prefix = spec.scope.empty() ? std::string() : spec.scope + ":";
  return prefix + verb + kebab;
}

}  // namespace

std::string invoke_name(const CommandSpec& spec) {
  return spec.scope.empty() ? spec.name : spec.scope + "|" + spec.name;
}

std::string allow_permission(const CommandSpec& spec) { return permission(spec, "allow-"); }
std::string deny_permission(const CommandSpec& spec) { return permission(spec, "deny-"); }

// If the wrapped body throws, nothing is resolved here and the exception propagates to whoever
// runs the body.
CommandBody returning(std::function<json(CommandContext&)> body) {
  return [body = std::move(body)](CommandContext& ctx) {
    json value = body(ctx);
    ctx.responder().resolve(std::move(value));
  };
}

}  // namespace fw
