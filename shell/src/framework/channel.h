#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>

#include "framework/outbox.h"

namespace fw {

// A command channel created by the page and passed as a command argument
// ({"__channel": id}). Messages reach the page's channel in the order sent;
// byte payloads arrive there as Uint8Array.
class Channel {
 public:
  Channel(Outbox& outbox, std::string webview, std::int64_t id)
      : outbox_(&outbox), webview_(std::move(webview)), id_(id) {}

  // The channel named by an argument value, if it names one.
  static std::optional<std::int64_t> id_from(const nlohmann::json& argument);

  void send(const nlohmann::json& message) const;
  void send_bytes(std::span<const std::uint8_t> bytes) const;
  // A message with one byte-valued member: it reaches the page with
  // message[key] as a Uint8Array, without spelling each byte out in JSON.
  void send_with_bytes(nlohmann::json message, const std::string& key, std::span<const std::uint8_t> bytes) const;

 private:
  Outbox* outbox_;
  std::string webview_;
  std::int64_t id_;
};

// Appends the standard base64 text of the bytes.
void base64_append(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace fw
