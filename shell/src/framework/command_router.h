#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/capability.h"
#include "framework/command.h"

namespace fw {

std::string acl_error_text(const std::string& command);

// Checks every invocation against the capabilities before anything runs, then
// runs main-thread commands in place and hands async ones to the worker pool.
class CommandRouter {
 public:
  using Executor = std::function<void(std::function<void()>)>;

  CommandRouter(std::vector<CommandSpec> commands, std::vector<Capability> capabilities, Executor async);

  void dispatch(App& app, Invocation invocation) const;
  bool permitted(const Caller& caller, const std::string& command) const;
  const std::vector<CommandSpec>& commands() const { return commands_; }

 private:
  const CommandSpec* find(const std::string& name) const;
  static void run(App& app, const CommandSpec& spec, Invocation& invocation);

  std::vector<CommandSpec> commands_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<Capability> capabilities_;
  Executor async_;
};

}  // namespace fw
