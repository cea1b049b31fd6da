/*
 * Wraps one libcurl easy handle per request and turns libcurl's callbacks into calls on the
 * transfer's sink. create allocates and configures the handle, with the error buffer registered
 * first so that later failures can supply its text. attach must supply the cancel reader and sink
 * before the handle runs, since every callback dereferences both. During the exchange on_header
 * feeds ResponseHead until the blank line that ends a final head, on_body gathers bytes into
 * pending_ for flush, and on_progress watches cancellation; once a failure is recorded, each
 * callback returns the value that makes libcurl abort.
 */
#include "bridge/http_transfer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lumaro {
namespace {

// Passed as CURLOPT_BUFFERSIZE, the most libcurl hands to on_body in one call.
constexpr long kReceiveBuffer = 256 * 1024;
// pending_ is handed on early once it reaches this size, bounding what is held between flushes.
constexpr std::size_t kLargestPiece = 1024 * 1024;
constexpr const char* kCancelled = "Request cancelled";
constexpr const char* kReceiverClosed = "Request receiver closed";

// A header line as libcurl takes it; "Name;" sends a header with an empty value.
std::string header_line_for(const std::string& name, const std::string& value) {
  return value.empty() ? name + ";" : name + ": " + value;
}

// Reads the number after the first space: "HTTP/1.1 204 No Content" gives 204. No space, or no
// digits there, leaves 0, which header_line treats as a final head.
long status_of(std::string_view status_line) {
  auto space = status_line.find(' ');
  if (space == std::string_view::npos) return 0;
  long status = 0;
  const char* begin = status_line.data() + space + 1;
  std::from_chars(begin, status_line.data() + status_line.size(), status);
  return status;
}

template <typename T>
bool set(CURL* easy, CURLoption option, T value) {
  return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

// A line holding only its line ending marks the end of a head.
bool is_blank(std::string_view line) { return line == "\r\n" || line == "\n"; }

bool same_name(std::string_view a, std::string_view b) {
  // Header names compare without regard to case; the size check comes first so std::equal never
  // reads past b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

bool Transfer::has_header(std::string_view name) const {
  return std::any_of(request_.headers.begin(), request_.headers.end(),
                     [&](const auto& header) { return same_name(header.first, name); });
}

Transfer::Transfer(OutgoingRequest request) : request_(std::move(request)) {}

Transfer::~Transfer() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  curl_slist_free_all(header_list_);
}

Result<std::unique_ptr<Transfer>> Transfer::create(OutgoingRequest request, const HttpTimeouts& timeouts) {
  // new, not make_unique, because the constructor is private.
  std::unique_ptr<Transfer> transfer(new Transfer(std::move(request)));
  transfer->easy_ = curl_easy_init();
  if (transfer->easy_ == nullptr) {
    return Result<std::unique_ptr<Transfer>>::failure("Failed to initialise the HTTP client");
  }
  if (!transfer->configure(timeouts)) {
    // error_ is registered as the error buffer before the other options, so a later option libcurl
    // refused may have left text there; otherwise a generic text is used.
    std::string reason = transfer->error_[0] != '\0' ? transfer->error_ : "Failed to configure the HTTP client";
    return Result<std::unique_ptr<Transfer>>::failure(http_rules::without_address(reason, transfer->request_.url));
  }
  return std::move(transfer);
}

bool Transfer::configure(const HttpTimeouts& timeouts) {
  // The list is finished before set_client_options hands it to CURLOPT_HTTPHEADER; libcurl keeps
  // the pointer, so header_list_ lives until the destructor frees it.
  build_header_list();
  return set_client_options(timeouts) && set_method_and_body();
}

void Transfer::build_header_list() {
  for (const auto& [name, value] : request_.headers) {
    if (!http_rules::valid_header_value(value)) {
      fail("Failed to send the request: a header value holds a character that HTTP does not allow");
    }
    header_list_ = curl_slist_append(header_list_, header_line_for(name, value).c_str());
  }
  // libcurl's own additions that the broker must not make: "Expect:
  // 100-continue" for large bodies, and a form content type for any body.
  header_list_ = curl_slist_append(header_list_, "Expect:");
  if (!has_header("content-type")) header_list_ = curl_slist_append(header_list_, "Content-Type:");
}

bool Transfer::set_client_options(const HttpTimeouts& timeouts) {
  CURL* e = easy_;
  // The && chain stops at the first option libcurl refuses, leaving the rest unset, and create
  // then reports that failure. FRESH_CONNECT and FORBID_REUSE give each transfer a connection of
  // its own, and NOPROGRESS 0 is what makes libcurl call on_progress.
  return set(e, CURLOPT_ERRORBUFFER, error_) && set(e, CURLOPT_URL, request_.url.c_str()) &&
         set(e, CURLOPT_PROTOCOLS_STR, "http,https") && set(e, CURLOPT_NOSIGNAL, 1L) &&
         set(e, CURLOPT_FORBID_REUSE, 1L) && set(e, CURLOPT_FRESH_CONNECT, 1L) && set(e, CURLOPT_FOLLOWLOCATION, 0L) &&
         set(e, CURLOPT_HTTP_CONTENT_DECODING, 0L) &&
         set(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count())) &&
         set(e, CURLOPT_PROXY, request_.proxy.c_str()) && set(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
         set(e, CURLOPT_BUFFERSIZE, kReceiveBuffer) && set(e, CURLOPT_HTTPHEADER, header_list_) &&
         set(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header) && set(e, CURLOPT_HEADERDATA, this) &&
         set(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body) && set(e, CURLOPT_WRITEDATA, this) &&
         set(e, CURLOPT_NOPROGRESS, 0L) && set(e, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress) &&
         set(e, CURLOPT_XFERINFODATA, this);
}

// A body for every method that was given one, and an empty one for POST, PUT
// and PATCH without: servers expect a length on those.
bool Transfer::set_method_and_body() {
  const std::string& method = request_.method;
  // Example: DELETE without a body sends none; POST without a body sends a zero-length one.
  bool sends_body = request_.body.has_value() || method == "POST" || method == "PUT" || method == "PATCH";
  bool ok = true;
  if (sends_body) {
    static const std::uint8_t kNothing = 0;
    // An empty or absent body still gets a valid pointer, paired with a size of 0.
    const std::uint8_t* bytes = request_.body && !request_.body->empty() ? request_.body->data() : &kNothing;
    // An explicit size lets libcurl send bodies that contain zero bytes instead of measuring the
    // data as a C string.
    ok = set(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body ? request_.body->size() : 0)) &&
         set(easy_, CURLOPT_POSTFIELDS, bytes);
  }
  // Setting POSTFIELDS alone makes libcurl send POST, so the method is named whenever a body is
  // set and for every method but GET; a bodiless GET keeps libcurl's default.
  if (method != "GET" || sends_body) ok = ok && set(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
  return ok;
}

void Transfer::attach(CancelSignal::Reader cancel, std::unique_ptr<TransferSink> sink) {
  cancel_ = std::move(cancel);
  sink_ = std::move(sink);
  // The activity time restarts at hand-over, not at construction.
  last_activity_ = Clock::now();
}

std::optional<std::string> Transfer::outcome(CURLcode code) const {
  // A failure recorded here wins: an aborting callback makes libcurl report a generic write or
  // callback error, while failure_ holds the actual reason.
  if (failure_) return failure_;
  if (code != CURLE_OK) {
    std::string reason = error_[0] != '\0' ? error_ : curl_easy_strerror(code);
    return http_rules::without_address(reason, request_.url);
  }
  // A transfer libcurl reports as complete but that never reached the end of a final head still
  // fails, so success is reported only after the sink received a head.
  if (!head_sent_) return std::string("The server sent no response head");
  return std::nullopt;
}

void Transfer::header_line(std::string_view line) {
  if (head_sent_) return;  // trailers
  // Each status line, interim or final, replaces status_, so the value checked at the blank line
  // belongs to the head that just ended.
  if (line.starts_with("HTTP/")) status_ = status_of(line);
  if (!is_blank(line)) {
    head_.add_line(line);
    return;
  }
  if (status_ >= 100 && status_ < 200) return;  // an interim response; the final head follows
  head_sent_ = true;
  // head_sent_ is set before the sink call, so a refused head is never offered again; the recorded
  // failure then makes on_header return 0.
  if (!sink_->head(status_, head_.headers())) fail(kReceiverClosed);
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  std::size_t length = size * count;
  transfer->last_activity_ = Clock::now();
  // Cancellation is checked on each callback, so a cancel takes effect at the next piece of data.
  if (transfer->cancel().cancelled()) transfer->fail(kCancelled);
  if (!transfer->failure_) transfer->header_line(std::string_view(data, length));
  // Returning fewer bytes than given makes libcurl abort the transfer.
  return transfer->failure_ ? 0 : length;
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<Transfer*>(self);
  std::size_t length = size * count;
  transfer->last_activity_ = Clock::now();
  if (transfer->cancel().cancelled()) transfer->fail(kCancelled);
  if (transfer->failure_) return 0;
  auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  transfer->pending_.insert(transfer->pending_.end(), bytes, bytes + length);
  // A failed flush has recorded the closed receiver; returning 0 aborts the transfer.
  if (transfer->pending_.size() >= kLargestPiece && !transfer->flush()) return 0;
  return length;
}

bool Transfer::flush() {
  // With nothing pending this reports success unless a failure is already recorded; after a
  // failure no bytes reach the sink.
  if (pending_.empty() || failure_) return !failure_;
  bool delivered = sink_->chunk(pending_);
  // Cleared whether or not delivery worked, so the next read starts a fresh piece.
  pending_.clear();
  if (!delivered) fail(kReceiverClosed);
  return delivered;
}

int Transfer::on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(self);
  // Only rising upload counts count as activity; ticks libcurl makes while nothing moves leave
  // last_activity_ alone, so a stalled upload does not look active.
  if (uploaded > transfer->uploaded_) {
    transfer->uploaded_ = uploaded;
    transfer->last_activity_ = Clock::now();
  }
  if (transfer->cancel().cancelled()) transfer->fail(kCancelled);
  // A non-zero return makes libcurl abort the transfer.
  return transfer->failure_ ? 1 : 0;
}

}  // namespace lumaro
