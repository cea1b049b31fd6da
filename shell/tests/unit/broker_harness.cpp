/*
 * Lets unit tests drive the platform broker without a real window system. MainLoop stands in for
 * the runtime: one worker thread runs posted tasks in FIFO order, and delivered JSON batches are
 * kept as channel messages by id. Broker builds an fw::App on that loop with PlatformRequests
 * aimed at a given origin and a router granting every platform command to the main window.
 * Commands are dispatched as invocations whose responders fulfil futures. messages() drains the
 * loop before reading, so earlier deliveries are in, and settle caps each wait at 20 s.
 */
#include "broker_harness.h"

#include <sodium.h>

#include "app/hooks.h"
#include "bridge/platform_commands.h"
#include "bridge/platform_config.h"
#include "framework/call_request.h"
#include "framework/channel.h"

namespace broker_test {
namespace {

// Sizes the output to the input length as an upper bound, then shrinks it to the decoded length;
// uses the standard alphabet with padding.
std::string base64_decode(const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                    &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(length);
  return out;
}

// The main window's caller identity, copied into every invocation Broker starts.
const fw::Caller kMain{"main", "main", "lumaro://localhost", true};

}  // namespace

// The thread returns only when stopping is set and the queue is empty, so tasks already posted
// still run. Each task runs outside the lock, so it may post more tasks.
MainLoop::MainLoop() {
  thread_ = std::thread([this] {
    while (true) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  });
}

// The flag is set under the lock so the worker cannot miss it between checking and waiting.
MainLoop::~MainLoop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  thread_.join();
}

void MainLoop::post_main(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_all();
}

// Keeps only items of kind "channel", taking the message kind from the inner message and
// base64-decoding any binary bytes. The webview name is ignored.
void MainLoop::deliver(const std::string&, std::string text) {
  auto batch = nlohmann::json::parse(text);
  std::lock_guard lock(mutex_);
  for (const auto& item : batch) {
    if (item.value("kind", "") != "channel") continue;
    Message message{item["message"].value("kind", ""), item["message"], ""};
    if (item.contains("binary")) message.bytes = base64_decode(item["binary"]["bytes"].get<std::string>());
    channels_[item["id"].get<std::int64_t>()].push_back(std::move(message));
  }
}

// Posts a marker and waits for it; with one FIFO worker, every task posted earlier has run by
// then. Calling this from a task on the loop itself would wait forever.
void MainLoop::drain() {
  std::promise<void> done;
  post_main([&done] { done.set_value(); });
  done.get_future().wait();
}

// Returns a copy; an unknown id yields an empty list.
std::vector<Message> MainLoop::channel(std::int64_t id) {
  drain();
  std::lock_guard lock(mutex_);
  return channels_[id];
}

// Shortens messages for assertions, e.g. headers with status 200 become "headers 200", a chunk
// "ab" becomes "chunk ab", and any other kind appears by name.
std::vector<std::string> summary(const std::vector<Message>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) {
    if (m.kind == "headers")
      out.push_back("headers " + std::to_string(m.value["status"].get<int>()));
    else if (m.kind == "chunk")
      out.push_back("chunk " + m.bytes);
    else
      out.push_back(m.kind);
  }
  return out;
}

std::string body_of(const std::vector<Message>& messages) {
  std::string out;
  for (const auto& m : messages) {
    if (m.kind == "chunk") out += m.bytes;
  }
  return out;
}

// The configuration callback captures origin by value and derives the project URL as origin +
// "/project". The router runs command tasks on the app's async pool.
Broker::Broker(const std::string& origin, lumaro::HttpTimeouts timeouts)
    : origin_(origin), app_({"Lumaro", "1.16.34", "app.lumaro.desktop"}, loop_) {
  lumaro::BrokerOptions options;
  options.timeouts = timeouts;
  options.configuration = [origin] {
    return lumaro::read_platform_config(nlohmann::json{
        {"platformUrl", origin},
        {"supabaseUrl", origin + "/project"},
        {"supabasePublishableKey",
         "sb_publishable_test"}}.dump());
  };
  app_.state().manage(std::make_shared<lumaro::PlatformRequests>(std::move(options)));
  auto commands = lumaro::platform_commands();
  fw::Capability capability{"main", "main", "main", "lumaro://localhost", {}};
  for (const auto& c : commands) capability.permissions.insert(fw::allow_permission(c));
  app_.set_router(std::make_unique<fw::CommandRouter>(std::move(commands), std::vector{capability},
                                                      [this](auto task) { app_.async_pool().post(std::move(task)); }));
}

// Requests are stopped before the drain, so tasks they post to the loop still run before the
// members are destroyed.
Broker::~Broker() {
  requests().stop();
  loop_.drain();
}

// The body travels base64-encoded as the raw part of the request. A call that does not parse fails
// at once through the returned future without being dispatched.
std::future<fw::Outcome> Broker::start(const std::string& command, nlohmann::json args,
                                       const std::optional<std::string>& body) {
  auto promise = std::make_shared<std::promise<fw::Outcome>>();
  auto future = promise->get_future();
  nlohmann::json sent = {{"id", 1}, {"cmd", command}, {"args", std::move(args)}};
  if (body) {
    std::string text;
    fw::base64_append(text, {reinterpret_cast<const std::uint8_t*>(body->data()), body->size()});
    sent["raw"] = {{"body", std::move(text)}, {"headers", nlohmann::json::object()}};
  }
  auto parsed = fw::invocation_from_request(sent);
  if (!parsed) {
    promise->set_value(fw::Outcome::failure("(test) malformed call"));
    return future;
  }
  fw::Invocation invocation = std::move(*parsed);
  invocation.caller = kMain;
  invocation.caller.page = app_.page("main");
  invocation.responder = fw::Responder([promise](fw::Outcome o) { promise->set_value(std::move(o)); });
  app_.dispatch(std::move(invocation));
  return future;
}

fw::Outcome Broker::call(const std::string& command, nlohmann::json args) {
  auto future = start(command, std::move(args));
  return settle(future);
}

// Channel ids count up per Broker, and each is passed to the command as {"__channel": id}.
std::future<fw::Outcome> Broker::request(nlohmann::json request, std::int64_t& channel,
                                         const std::optional<std::string>& body) {
  channel = next_channel_++;
  return start("platform_request", {{"request", std::move(request)}, {"channel", {{"__channel", channel}}}}, body);
}

std::vector<Message> Broker::messages(std::int64_t channel) { return loop_.channel(channel); }

// Runs the page_left hook on the loop thread with a fresh main page, and returns only after it has
// run.
void Broker::new_page() {
  loop_.post_main([this] { lumaro::hooks::page_left(app_, app_.new_page("main")); });
  loop_.drain();
}

// Builds the expected request record, with the path resolved against the broker's origin.
nlohmann::json Broker::record(const std::string& id, const std::string& path, const std::string& method,
                              nlohmann::json headers) const {
  return {{"id", id}, {"url", origin_ + path}, {"method", method}, {"headers", std::move(headers)}};
}

// Turns a hang into a failure outcome after 20 s instead of blocking the test.
fw::Outcome settle(std::future<fw::Outcome>& outcome) {
  if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    return fw::Outcome::failure("(test) no outcome within 20 s");
  }
  return outcome.get();
}

}  // namespace broker_test
