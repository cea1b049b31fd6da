#include "framework/channel.h"

#include <sodium.h>

namespace fw {

std::optional<std::int64_t> Channel::id_from(const nlohmann::json& argument) {
  if (!argument.is_object() || !argument.contains("__channel")) return std::nullopt;
  const auto& id = argument.at("__channel");
  if (!id.is_number_integer()) return std::nullopt;
  return id.get<std::int64_t>();
}

bool Channel::send(const nlohmann::json& message) const {
  return outbox_->push_to_page(page_, nlohmann::json{{"kind", "channel"}, {"id", id_}, {"message", message}}.dump());
}

// The delivery's text with the base64 bytes appended as they are: base64
// needs no escaping, so the (large) payload is never scanned by a JSON writer.
bool Channel::send_bytes(std::span<const std::uint8_t> bytes) const {
  std::string text = nlohmann::json{{"kind", "channel"}, {"id", id_}}.dump();
  text.pop_back();  // the closing brace
  text += R"(,"bytes":")";
  base64_append(text, bytes);
  text += "\"}";
  return outbox_->push_to_page(page_, std::move(text));
}

bool Channel::send_with_bytes(nlohmann::json message, const std::string& key,
                              std::span<const std::uint8_t> bytes) const {
  std::string text = nlohmann::json{{"kind", "channel"}, {"id", id_}, {"message", std::move(message)}}.dump();
  text.pop_back();
  text += R"(,"binary":{)" + nlohmann::json(key).dump() + R"(:")";
  base64_append(text, bytes);
  text += "\"}}";
  return outbox_->push_to_page(page_, std::move(text));
}

void base64_append(std::string& out, std::span<const std::uint8_t> bytes) {
  const int variant = sodium_base64_VARIANT_ORIGINAL;
  std::size_t at = out.size();
  std::size_t length = sodium_base64_encoded_len(bytes.size(), variant);
  out.resize(at + length);
  sodium_bin2base64(out.data() + at, length, bytes.data(), bytes.size(), variant);
  out.resize(at + length - 1);  // drop the terminating NUL
}

}  // namespace fw
