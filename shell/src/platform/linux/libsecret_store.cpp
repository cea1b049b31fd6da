/*
 * Implements the secret store with libsecret's synchronous calls, matching items by the "service"
 * and "account" attributes of one shared schema. Lookups tell apart a failed call, a missing item
 * and a found value. store writes to the default collection, and remove clears whatever matches.
 * Each method turns a GError into its message text and frees it.
 */
#include "platform/linux/libsecret_store.h"

#include <libsecret/secret.h>

namespace lumaro::linux_shell {
namespace {

const SecretSchema* generic_password() {
  // SECRET_SCHEMA_DONT_MATCH_NAME makes matching use the attributes alone and ignore the schema's
  // name.
  static const SecretSchema schema = {
      "app.lumaro.desktop.GenericPassword",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

// The Secret Service's message for a failed call, and frees the error.
std::string take_message(GError* error) {
  std::string message = error->message != nullptr ? error->message : "The secret service failed";
  g_error_free(error);
  return message;
}

class SecretServiceStore final : public platform::SecretStore {
 public:
  platform::SecretLookup lookup(const std::string& service, const std::string& account) override {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(generic_password(), nullptr, &error, "service",
                                                            service.c_str(), "account", account.c_str(), nullptr);
    // The error is checked first, so a failed call is never reported as a missing item.
    if (error != nullptr) return platform::SecretLookup::failed(take_message(error));
    if (value == nullptr) return platform::SecretLookup::missing();
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    // Copied together with its length, so a secret that holds NUL bytes comes back whole; the copy
    // is made before the value is released.
    auto found = platform::SecretLookup::found(std::string(data, length));
    secret_value_unref(value);
    return found;
  }

  std::optional<std::string> store(const std::string& service, const std::string& account,
                                   const std::string& data) override {
    // Passing the size explicitly keeps any NUL bytes in the data.
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "text/plain");
    // The item's visible label: for example, service "sync" and account "main" give "sync main".
    std::string label = service + " " + account;
    GError* error = nullptr;
    secret_password_store_binary_sync(generic_password(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr,
                                      &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    secret_value_unref(value);
    if (error != nullptr) return take_message(error);
    return std::nullopt;
  }

  std::optional<std::string> remove(const std::string& service, const std::string& account) override {
    GError* error = nullptr;
    // Nothing to delete is no error: the call then returns false without one.
    secret_password_clear_sync(generic_password(), nullptr, &error, "service", service.c_str(), "account",
                               account.c_str(), nullptr);
    if (error != nullptr) return take_message(error);
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<platform::SecretStore> make_secret_service_store() { return std::make_shared<SecretServiceStore>(); }

}  // namespace lumaro::linux_shell
