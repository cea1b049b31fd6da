// One HTTP exchange on its own libcurl handle, set up with the broker's fixed
// client settings: no connection reuse, no cookies, no user agent, no
// decompression, no redirects, the system trust store, the proxy given.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bridge/cancel_signal.h"
#include "bridge/http_rules.h"
#include "common/result.h"

namespace lumaro {

struct HttpTimeouts {
  std::chrono::milliseconds connect{20'000};
  // No byte for this long while the head or the body is awaited fails the
  // request; there is no limit on the total duration.
  std::chrono::milliseconds idle{45'000};
};

struct OutgoingRequest {
  std::string url;  // already checked and normalised
  std::string method;
  std::map<std::string, std::string> headers;
  std::optional<std::vector<std::uint8_t>> body;
  std::string proxy;  // empty: connect directly
};

// Where a transfer's response goes. Called on the network thread; a false
// answer means the receiver is gone.
class TransferSink {
 public:
  virtual ~TransferSink() = default;
  virtual bool head(long status, const nlohmann::json& headers) = 0;
  virtual bool chunk(std::span<const std::uint8_t> bytes) = 0;
  // The transfer is over: nothing when the whole body was delivered, else
  // the reason. Called once, after the transfer has released its handle.
  virtual void finish(std::optional<std::string> error) = 0;
};

class Transfer {
 public:
  using Clock = std::chrono::steady_clock;

  // A handle ready to send, or the HTTP client's description of why none
  // could be built.
  static Result<std::unique_ptr<Transfer>> create(OutgoingRequest request, const HttpTimeouts& timeouts);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void attach(CancelSignal::Reader cancel, std::unique_ptr<TransferSink> sink);

  CURL* handle() const { return easy_; }
  const CancelSignal::Reader& cancel() const { return *cancel_; }
  Clock::time_point last_activity() const { return last_activity_; }
  // A failure decided before or during the exchange by this side (a bad
  // header value, cancellation, a closed receiver); it wins over libcurl's.
  const std::optional<std::string>& failure() const { return failure_; }
  void fail(std::string reason) {
    if (!failure_) failure_ = std::move(reason);
  }
  // The text for a libcurl result; nothing for a complete exchange.
  std::optional<std::string> outcome(CURLcode code) const;
  std::unique_ptr<TransferSink> release_sink() { return std::move(sink_); }
  // Hands the body bytes received since the last call to the sink as one
  // piece; false when the receiver is gone.
  bool flush();

 private:
  explicit Transfer(OutgoingRequest request);
  bool configure(const HttpTimeouts& timeouts);
  void build_header_list();
  bool set_client_options(const HttpTimeouts& timeouts);
  bool set_method_and_body();
  bool has_header(std::string_view name) const;

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
  void header_line(std::string_view line);

  OutgoingRequest request_;
  CURL* easy_ = nullptr;
  curl_slist* header_list_ = nullptr;
  char error_[CURL_ERROR_SIZE] = {};
  std::optional<CancelSignal::Reader> cancel_;
  std::unique_ptr<TransferSink> sink_;
  http_rules::ResponseHead head_;
  long status_ = 0;
  bool head_sent_ = false;
  // Body bytes of the current network read. libcurl cuts every read into
  // pieces of at most 16 KiB; they are joined again so that each read
  // reaches the page as one chunk.
  std::vector<std::uint8_t> pending_;
  curl_off_t uploaded_ = 0;
  Clock::time_point last_activity_ = Clock::now();
  std::optional<std::string> failure_;
};

}  // namespace lumaro
