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
  // A channel of one document: once its webview shows another, nothing more
  // is delivered and every send reports false.
  Channel(Outbox& outbox, PageRef page, std::int64_t id) : outbox_(&outbox), page_(std::move(page)), id_(id) {}

  // The channel named by an argument value, if it names one.
  static std::optional<std::int64_t> id_from(const nlohmann::json& argument);

  const PageRef& page() const { return page_; }

  // Each send is false when the channel's document is gone.
  bool send(const nlohmann::json& message) const;
  bool send_bytes(std::span<const std::uint8_t> bytes) const;
  // A message with one byte-valued member: it reaches the page with
  // message[key] as a Uint8Array, without spelling each byte out in JSON.
  bool send_with_bytes(nlohmann::json message, const std::string& key, std::span<const std::uint8_t> bytes) const;

 private:
  Outbox* outbox_;
  PageRef page_;
  std::int64_t id_;
};

// Appends the standard base64 text of the bytes.
void base64_append(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace fw
