#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "framework/invocation.h"

namespace fw {

// Raised when a command parameter cannot be taken from the argument object.
// The text names the argument key and the command.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string argument_error_text(const std::string& command, const std::string& key, const std::string& problem);

// Reads JSON parameters by key, in the shape a command's signature expects.
class Arguments {
 public:
  Arguments(const std::string& command, const json& args) : command_(command), args_(args) {}

  std::string string(const std::string& key) const;
  bool boolean(const std::string& key) const;
  std::optional<std::string> optional_string(const std::string& key) const;
  const json& value(const std::string& key) const;

 private:
  const json& require(const std::string& key) const;
  [[noreturn]] void fail(const std::string& key, const std::string& problem) const;

  const std::string& command_;
  const json& args_;
};

}  // namespace fw
