#include "framework/channel.h"

#include <sodium.h>

namespace fw {

std::optional<std::int64_t> Channel::id_from(const nlohmann::json& argument) {
  if (!argument.is_object() || !argument.contains("__channel")) return std::nullopt;
  const auto& id = argument.at("__channel");
  if (!id.is_number_integer()) return std::nullopt;
  return id.get<std::int64_t>();
}

void Channel::send(const nlohmann::json& message) const {
  outbox_->push(webview_, {{"kind", "channel"}, {"id", id_}, {"message", message}});
}

void Channel::send_bytes(std::span<const std::uint8_t> bytes) const {
  outbox_->push(webview_, {{"kind", "channel"}, {"id", id_}, {"bytes", base64_encode(bytes)}});
}

void Channel::send_with_bytes(nlohmann::json message, const std::string& key,
                              std::span<const std::uint8_t> bytes) const {
  outbox_->push(webview_, {{"kind", "channel"},
                           {"id", id_},
                           {"message", std::move(message)},
                           {"binary", {{key, base64_encode(bytes)}}}});
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
  out.resize(out.size() - 1);  // drop the terminating NUL
  return out;
}

}  // namespace fw
