#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {

class App;

struct SchemeRequest {
  std::string webview;  // label of the requesting webview
  std::string uri;
  std::string method;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::vector<std::uint8_t> body;
};

struct SchemeResponse {
  int status = 200;
  std::string mime = "text/plain";
  std::vector<std::uint8_t> body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers one scheme request exactly once, from any thread, now or later.
class SchemeResponder {
 public:
  using Sink = std::function<void(SchemeResponse)>;
  explicit SchemeResponder(Sink sink) : sink_(std::make_shared<Sink>(std::move(sink))) {}
  void respond(SchemeResponse response) const {
    if (auto sink = std::exchange(*sink_, nullptr)) sink(std::move(response));
  }

 private:
  std::shared_ptr<Sink> sink_;
};

using SchemeHandler = std::function<void(App&, SchemeRequest, SchemeResponder)>;

}  // namespace fw
