/*
 * Fetches an update resource with libcurl into memory, enforcing a byte limit, an allowed
 * transport and cancellation through the worker pool. transport_allowed parses the URL with
 * libcurl's URL API and admits HTTPS anywhere, or plain HTTP only to loopback. http_get checks the
 * transport first and configures one easy handle. It gathers the body through on_data into a Sink,
 * while on_progress polls the current worker's stop token. Every failure becomes an UpdateError
 * naming what was fetched.
 */
#include "framework/updater/http.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

#include "framework/updater/minisign.h"
#include "framework/worker_pool.h"

namespace fw::updater {
namespace {

struct Sink {
  std::string body;
  std::size_t limit = 0;
  bool too_large = false;
};

// Returning fewer bytes than offered makes libcurl abort with a write error; too_large lets
// http_get report the size instead. Example: with a 10 MiB limit and 10 MiB less 1 KiB held, a 16
// KiB chunk stops the transfer.
std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  std::size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->limit) {
    sink->too_large = true;
    return 0;
  }
  sink->body.append(data, bytes);
  return bytes;
}

// A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, so stopping the pool ends a
// download that is still waiting on the network.
int on_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return WorkerPool::current_stop().stop_requested() ? 1 : 0;
}

struct UrlParts {
  std::string scheme;
  std::string host;
};

// Nothing when the URL does not parse or lacks a scheme or host; the host comes back as libcurl
// gives it, an IPv6 address in brackets as "[::1]".
std::optional<UrlParts> parts_of(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  for (auto [part, out] : {std::pair{CURLUPART_SCHEME, &parts.scheme}, {CURLUPART_HOST, &parts.host}}) {
    char* value = nullptr;
    if (curl_url_get(handle.get(), part, &value, 0) != CURLUE_OK) return std::nullopt;
    *out = value;
    curl_free(value);
  }
  return parts;
}

// Rounds down: 15.9 MiB prints "15 MiB", and anything under 1 MiB prints "0 MiB".
std::string megabytes(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MiB"; }

}  // namespace

bool transport_allowed(const std::string& url) {
  auto parts = parts_of(url);
  if (!parts) return false;
  if (parts->scheme == "https") return true;
  if (parts->scheme != "http") return false;
  in_addr address{};
  return parts->host == "localhost" || parts->host == "[::1]" ||
         (::inet_pton(AF_INET, parts->host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127);
}

HttpAnswer http_get(const HttpGet& request) {
  if (!transport_allowed(request.url)) {
    throw UpdateError("The " + std::string(request.what) + " address " + request.url + " is not an HTTPS address.");
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw UpdateError("The network library could not be initialised.");
  Sink sink;
  sink.limit = request.limit;
  char error[CURL_ERROR_SIZE] = {};
  std::string accept = "Accept: " + request.accept;
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, accept.c_str()),
                                                                      curl_slist_free_all);
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, request.user_agent.c_str());
  // An empty string accepts every encoding libcurl supports; on_data receives decoded bytes, so
  // the limit applies after decoding.
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may leave the loopback interface only for HTTPS.
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 30L);
  // Gives up when fewer than 1 byte per second arrives for 60 seconds.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
  // Keeps libcurl from using signals for its timeouts, which matters when it runs on worker
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
  // libcurl only calls the progress callback when progress is switched on.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
  std::string proxy;
  if (request.proxy_for) {
    proxy = request.proxy_for(request.url);
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
  }

  CURLcode code = curl_easy_perform(handle);
  // Checked before the code, because an over-limit body also ends with a write error.
  if (sink.too_large) {
    throw UpdateError("The " + std::string(request.what) + " is larger than " + megabytes(request.limit) + ".");
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) throw UpdateError("The application is closing.");
  if (code != CURLE_OK) {
    throw UpdateError("The " + std::string(request.what) + " could not be fetched from " + request.url + ": " +
                      (error[0] != '\0' ? std::string(error) : std::string(curl_easy_strerror(code))));
  }
  HttpAnswer answer;
  // Any HTTP status is returned as it is, 404 included; judging it is left to the caller.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &answer.status);
  answer.body = std::move(sink.body);
  return answer;
}

}  // namespace fw::updater
