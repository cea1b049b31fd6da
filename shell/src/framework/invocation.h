#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fw {

using json = nlohmann::json;

// Who made a call. Filled in by the shell from where the message arrived,
// never from anything the caller claims about itself.
struct Caller {
  std::string window;   // label of the calling webview's window
  std::string webview;  // label of the calling webview
  std::string origin;   // origin of the calling document
  bool top_frame = false;
  std::uint64_t page = 0;  // the load of the calling webview's document when the call arrived
};

// The settled outcome of a command: a JSON value or a plain error text.
struct Outcome {
  bool ok = true;
  json value;
  std::string error;

  static Outcome success(json v = nullptr) { return {true, std::move(v), {}}; }
  static Outcome failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// Settles an invocation exactly once, from any thread; the answer reaches the
// caller through the main thread.
class Responder {
 public:
  using Sink = std::function<void(Outcome)>;
  explicit Responder(Sink sink);
  void resolve(json value = nullptr) const { settle(Outcome::success(std::move(value))); }
  void reject(std::string error) const { settle(Outcome::failure(std::move(error))); }
  void settle(Outcome outcome) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct RawRequest {
  std::vector<std::uint8_t> body;
  std::map<std::string, std::string> headers;  // names lower-cased
};

struct Invocation {
  std::string command;
  json args = json::object();
  RawRequest raw;
  bool has_raw = false;
  Caller caller;
  Responder responder{[](Outcome) {}};
};

}  // namespace fw
