/*
 * Carries one brokered request from the command to the network engine. prepare runs the checks
 * that need no registry (id, configuration, endpoint, method, body size, header names) and builds
 * the transfer; only then is the id registered, which yields the cancel reader, and the transfer
 * is attached to a BrokerSink and started. At finish BrokerSink removes the registry entry before
 * settling the responder, so the id is released by the time the caller sees the answer.
 */
#include "bridge/platform_broker.h"

#include "bridge/http_rules.h"

namespace lumaro {
namespace {

constexpr const char* kInvalidId = "Invalid request identifier";
constexpr const char* kRegistryUnavailable = "Request registry unavailable";
constexpr const char* kReceiverClosed = "Request receiver closed";

// Example: a 128-byte id passes; an empty id or one of 129 bytes fails.
bool valid_id(const std::string& id) { return !id.empty() && id.size() <= kMaxRequestId; }

// Forwards the response to the channel; at the end takes the request out of
// the registry and then answers the command.
class BrokerSink : public TransferSink {
 public:
  BrokerSink(PlatformRequests& requests, std::string id, ResponseChannel channel, fw::Responder responder)
      : requests_(requests), id_(std::move(id)), channel_(std::move(channel)), responder_(std::move(responder)) {}

  bool head(long status, const nlohmann::json& headers) override {
    return channel_.send({{"kind", "headers"}, {"status", status}, {"headers", headers}});
  }

  bool chunk(std::span<const std::uint8_t> bytes) override { return channel_.send_chunk(bytes); }

  void finish(std::optional<std::string> error) override {
    // A clean transfer whose "end" message cannot be delivered is reported as a closed receiver,
    // not as success.
    if (!error && !channel_.send({{"kind", "end"}})) error = kReceiverClosed;
    // The entry is removed on every outcome, failures included, before the responder is settled.
    bool removed = requests_.with_registry([&](RequestRegistry& registry) { registry.remove(id_); });
    // When the registry cannot be reached, that reason replaces the transfer's own outcome.
    if (!removed) return responder_.reject(kRegistryUnavailable);
    if (error) return responder_.reject(*error);
    responder_.resolve(nullptr);
  }

 private:
  PlatformRequests& requests_;
  std::string id_;
  ResponseChannel channel_;
  fw::Responder responder_;
};

// Everything that can be said about the request before it is registered. The
// body moves into the transfer, so an upload is not copied.
Result<std::unique_ptr<Transfer>> prepare(PlatformRequests& requests, NetworkRequest& request) {
  using Prepared = Result<std::unique_ptr<Transfer>>;
  if (!valid_id(request.id)) return Prepared::failure(kInvalidId);
  auto config = requests.options().configuration();
  if (!config) return Prepared::failure(config.error());
  // endpoint confines the URL to the configured services; the href it yields, not the caller's
  // text, is what the transfer sends.
  auto address = endpoint(config.value(), request.url);
  if (!address) return Prepared::failure(address.error());
  if (auto error = http_rules::method_error(request.method)) return Prepared::failure(*error);
  if (request.body && request.body->size() > kMaxRequestBody) return Prepared::failure("Request is too large");
  for (const auto& header : request.headers) {
    if (auto error = http_rules::header_error(header.first)) return Prepared::failure(*error);
  }
  std::string href = address.value().href();
  // Without proxy settings the proxy stays empty, meaning a direct connection.
  std::string proxy = requests.options().proxies ? requests.options().proxies->proxy_for(href) : std::string();
  // The body is moved out here, so only the id, method and headers of request are still read after
  // this.
  return Transfer::create({href, request.method, request.headers, std::move(request.body), std::move(proxy)},
                          requests.engine().timeouts());
}

}  // namespace

void serve_platform_request(PlatformRequests& requests, NetworkRequest request, ResponseChannel channel,
                            fw::Responder responder) {
  auto transfer = prepare(requests, request);
  if (!transfer) return responder.reject(transfer.error());

  // Filled inside the lambda; it stays empty when with_registry reports the registry unusable,
  // which is why usable is checked before it is dereferenced.
  std::optional<Result<CancelSignal::Reader>> registered;
  bool usable = requests.with_registry(
      [&](RequestRegistry& registry) { registered.emplace(registry.register_request(request.id, channel.page)); });
  if (!usable) return responder.reject(kRegistryUnavailable);
  // A refused registration ends the request before anything is started; the prepared handle is
  // freed with transfer.
  if (!*registered) return responder.reject(registered->error());

  auto& ready = transfer.value();
  // The sink takes the channel and the responder, so from here the command is settled from the
  // network thread.
  ready->attach(std::move(registered->value()),
                std::make_unique<BrokerSink>(requests, request.id, std::move(channel), std::move(responder)));
  requests.engine().start(std::move(ready));
}

std::optional<std::string> cancel_platform_request(PlatformRequests& requests, const std::string& id) {
  if (!valid_id(id)) return kInvalidId;
  bool usable = requests.with_registry([&](RequestRegistry& registry) { registry.cancel(id); });
  if (!usable) return kRegistryUnavailable;
  return std::nullopt;
}

void cancel_page_requests(PlatformRequests& requests, const fw::PageRef& page) {
  requests.with_registry([&](RequestRegistry& registry) { registry.cancel_page(page); });
}

}  // namespace lumaro
