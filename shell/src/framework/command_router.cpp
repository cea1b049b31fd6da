/*
 * Keeps the command table indexed by invoke name and checks each call against the capabilities. It
 * then runs the body either on the dispatching thread or through the async executor, and turns the
 * exceptions it catches into rejections so the caller gets an answer.
 */
#include "framework/command_router.h"

#include <memory>
#include <stdexcept>

namespace fw {

std::string acl_error_text(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

CommandRouter::CommandRouter(std::vector<CommandSpec> commands, std::vector<Capability> capabilities, Executor async)
    : commands_(std::move(commands)), capabilities_(std::move(capabilities)), async_(std::move(async)) {
  // A duplicate invoke name aborts construction. The index stores positions in commands_, which is
  // never changed afterwards, so the positions stay valid.
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    if (!index_.emplace(invoke_name(commands_[i]), i).second)
      throw std::logic_error("duplicate command " + invoke_name(commands_[i]));
  }
}

const CommandSpec* CommandRouter::find(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &commands_[it->second];
}

// Denial wins regardless of order. If one covering capability grants allow-x and another grants
// deny-x, the result is false. An unknown command, or a caller that no capability covers, is also
// refused.
bool CommandRouter::permitted(const Caller& caller, const std::string& command) const {
  const CommandSpec* spec = find(command);
  if (spec == nullptr) return false;
  const std::string allow = allow_permission(*spec);
  const std::string deny = deny_permission(*spec);
  bool allowed = false;
  for (const Capability& capability : capabilities_) {
    if (!capability.covers(caller)) continue;
    if (capability.grants(deny)) return false;
    allowed = allowed || capability.grants(allow);
  }
  return allowed;
}

void CommandRouter::run(App& app, const CommandSpec& spec, Invocation& invocation) {
  CommandContext ctx{app, invocation, Arguments(invocation.command, invocation.args)};
  try {
    spec.body(ctx);
  } catch (const ArgumentError& error) {
    invocation.responder.reject(error.what());
  } catch (const CommandError& error) {
    invocation.responder.reject(error.what());
  } catch (const std::exception& error) {
    // A body that failed unexpectedly still answers its caller.
    invocation.responder.reject("Command " + invocation.command + " failed: " + error.what());
  }
}

void CommandRouter::dispatch(App& app, Invocation invocation) const {
  if (!permitted(invocation.caller, invocation.command)) {
    invocation.responder.reject(acl_error_text(invocation.command));
    return;
  }
  // This cannot be null, because permitted() returns true only for commands that find() located.
  const CommandSpec& spec = *find(invocation.command);
  if (spec.runs == Runs::MainThread) {
    run(app, spec, invocation);
    return;
  }
  // The invocation is moved into a shared_ptr so the copyable task owns it. The app and spec are
  // captured by reference, so the app and this router must outlive the task.
  auto shared = std::make_shared<Invocation>(std::move(invocation));
  async_([&app, &spec, shared] { run(app, spec, *shared); });
}

}  // namespace fw
