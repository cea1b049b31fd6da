#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/arguments.h"
#include "framework/invocation.h"

namespace fw {

class App;

enum class Runs { MainThread, Async };

struct CommandContext {
  App& app;
  Invocation& invocation;
  Arguments args;

  const Responder& responder() const { return invocation.responder; }
};

// Thrown by a body to reject the call with exactly this text.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command's body: it settles through the responder, now or later. A thrown
// ArgumentError rejects the call with its text.
using CommandBody = std::function<void(CommandContext&)>;

struct CommandSpec {
  std::string name;
  Runs runs = Runs::MainThread;
  CommandBody body;
  std::string scope;  // empty for the application's own commands
};

// "allow-" and "deny-" identifiers: the name with "_" turned into "-",
// prefixed with "<scope>:" for the framework's own operations.
std::string allow_permission(const CommandSpec& spec);
// The name a page invokes: the bare name, or "<scope>|<name>".
std::string invoke_name(const CommandSpec& spec);
std::string deny_permission(const CommandSpec& spec);

// Wraps a body that answers at once: its return value resolves the call.
CommandBody returning(std::function<json(CommandContext&)> body);

}  // namespace fw
