// The broker's commands in a real fw::App: a main-loop thread that delivers
// channel messages in order, the real worker pools and the real registry.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/platform_requests.h"
#include "framework/app.h"

namespace broker_test {

// One channel message as the page receives it; a chunk's bytes decoded.
struct Message {
  std::string kind;
  nlohmann::json value;
  std::string bytes;
};

class MainLoop : public fw::Runtime {
 public:
  MainLoop();
  ~MainLoop() override;
  void post_main(std::function<void()> task) override;
  void deliver(const std::string& webview, std::string batch) override;
  // Waits until everything posted so far has run.
  void drain();
  std::vector<Message> channel(std::int64_t id);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::map<std::int64_t, std::vector<Message>> channels_;
  std::thread thread_;
};

// The texts of the messages: "headers 200", "chunk <bytes>", "end".
std::vector<std::string> summary(const std::vector<Message>& messages);
// All chunk bytes joined.
std::string body_of(const std::vector<Message>& messages);

class Broker {
 public:
  explicit Broker(const std::string& origin,
                  lumaro::HttpTimeouts timeouts = {std::chrono::seconds(2), std::chrono::seconds(10)});
  ~Broker();

  // Sends the call as the page does: its JSON form, with `body` (when given)
  // base64-encoded as the call's raw body.
  std::future<fw::Outcome> start(const std::string& command, nlohmann::json args,
                                 const std::optional<std::string>& body = std::nullopt);
  fw::Outcome call(const std::string& command, nlohmann::json args);
  // Starts "platform_request" on a fresh channel; the channel's id is returned in `channel`.
  std::future<fw::Outcome> request(nlohmann::json request, std::int64_t& channel,
                                   const std::optional<std::string>& body = std::nullopt);
  std::vector<Message> messages(std::int64_t channel);
  // The main webview shows a new document, as after a reload.
  void new_page();

  lumaro::PlatformRequests& requests() { return app_.state().get<lumaro::PlatformRequests>(); }

  // A "request" record for a path of the platform.
  nlohmann::json record(const std::string& id, const std::string& path, const std::string& method = "GET",
                        nlohmann::json headers = nlohmann::json::object()) const;
  const std::string& origin() const { return origin_; }

 private:
  std::string origin_;
  MainLoop loop_;
  fw::App app_;
  std::int64_t next_channel_ = 1;
};

// Waits at most 20 s for an outcome.
fw::Outcome settle(std::future<fw::Outcome>& outcome);

}  // namespace broker_test
