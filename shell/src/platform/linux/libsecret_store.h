#pragma once

#include <memory>

#include "platform/secret_store.h"

namespace lumaro::linux_shell {

// The secret store over the desktop's Secret Service (libsecret): one item per
// (service, account) with the attributes "service" and "account", in the
// default collection.
std::shared_ptr<platform::SecretStore> make_secret_service_store();

}  // namespace lumaro::linux_shell
