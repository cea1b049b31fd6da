/*
 * Reads typed command parameters and turns every mismatch into an ArgumentError whose text names
 * the key and the command.
 */
#include "framework/arguments.h"

namespace fw {

std::string argument_error_text(const std::string& command, const std::string& key, const std::string& problem) {
  // Example: command listen, key event and problem "expected a string, found number" give: invalid
  // args `event` for command `listen`: expected a string, found number.
  return "invalid args `" + key + "` for command `" + command + "`: " + problem;
}

void Arguments::fail(const std::string& key, const std::string& problem) const {
  throw ArgumentError(argument_error_text(command_, key, problem));
}

const json& Arguments::require(const std::string& key) const {
  // A non-object argument, such as an array or null, counts as missing every key.
  if (!args_.is_object() || !args_.contains(key)) fail(key, "command " + command_ + " missing required key " + key);
  return args_.at(key);
}

const json& Arguments::value(const std::string& key) const { return require(key); }

std::string Arguments::string(const std::string& key) const {
  const json& v = require(key);
  if (!v.is_string()) fail(key, "expected a string, found " + std::string(v.type_name()));
  return v.get<std::string>();
}

bool Arguments::boolean(const std::string& key) const {
  const json& v = require(key);
  if (!v.is_boolean()) fail(key, "expected a boolean, found " + std::string(v.type_name()));
  return v.get<bool>();
}

std::optional<std::string> Arguments::optional_string(const std::string& key) const {
  // Absent and null both mean no value; any other non-string value still fails in string().
  if (!args_.is_object() || !args_.contains(key) || args_.at(key).is_null()) return std::nullopt;
  return string(key);
}

}  // namespace fw
