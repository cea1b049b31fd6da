#pragma once

#include <optional>
#include <string>

namespace lumaro::platform {

// What a secret-store lookup found: the item's bytes, no item, or the store's
// own message for why the lookup failed.
struct SecretLookup {
  enum class Status { Found, Missing, Failed };

  Status status = Status::Missing;
  std::string bytes;  // the item's data when found (never logged)
  std::string error;  // the store's message when failed

  static SecretLookup found(std::string data) { return {Status::Found, std::move(data), {}}; }
  static SecretLookup missing() { return {Status::Missing, {}, {}}; }
  static SecretLookup failed(std::string message) { return {Status::Failed, {}, std::move(message)}; }
};

// The system's store of secrets: one item per (service, account), its data
// kept as bytes. Every call may block; callers run them on the blocking pool.
class SecretStore {
 public:
  virtual ~SecretStore() = default;

  virtual SecretLookup lookup(const std::string& service, const std::string& account) = 0;
  // Adds the item, or replaces the data of the existing one; an error text on failure.
  virtual std::optional<std::string> store(const std::string& service, const std::string& account,
                                           const std::string& data) = 0;
  // Deletes the item; a missing item counts as deleted. An error text on failure.
  virtual std::optional<std::string> remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace lumaro::platform
