// Runs every brokered transfer on one libcurl multi handle driven by one
// network thread; no thread per request and no worker blocked for a transfer.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge/http_transfer.h"

namespace lumaro {

class HttpEngine {
 public:
  explicit HttpEngine(HttpTimeouts timeouts = {});
  ~HttpEngine();  // ends every transfer still running as cancelled
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  const HttpTimeouts& timeouts() const { return timeouts_; }

  // Ends every running transfer as cancelled and the network thread with
  // them; later transfers are refused the same way. Idempotent.
  void stop();

  // Hands an attached transfer to the network thread; its sink hears of it
  // from there. Returns at once.
  void start(std::unique_ptr<Transfer> transfer);

 private:
  using Clock = Transfer::Clock;

  void run(std::stop_token stop);
  void adopt();
  void sweep();
  void forward();
  void collect();
  int wait_ms() const;
  void finish(std::size_t index, std::optional<std::string> error);
  void wake() { curl_multi_wakeup(multi_); }

  HttpTimeouts timeouts_;
  CURLM* multi_;
  std::mutex mutex_;  // guards incoming_ only
  std::vector<std::unique_ptr<Transfer>> incoming_;
  std::vector<std::unique_ptr<Transfer>> running_;  // network thread only
  bool stopped_ = false;                            // guarded by mutex_
  std::once_flag started_;
  std::jthread thread_;
};

}  // namespace lumaro
