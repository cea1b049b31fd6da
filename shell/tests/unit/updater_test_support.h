// Small helpers shared by the tests of the self-update service.
#pragma once

#include <sodium.h>

#include <string>

#include "framework/updater/minisign.h"

namespace updater_testing {

// The text of the UpdateError the call throws; "" when it throws none.
template <typename F>
std::string error_of(F&& call) {
  try {
    call();
  } catch (const fw::updater::UpdateError& error) {
    return error.what();
  }
  return "";
}

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

}  // namespace updater_testing
