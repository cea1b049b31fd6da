#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fw {

// What the framework needs from the windowing layer. The platform layer
// implements it over the real toolkit; tests can drive the framework with a
// small stand-in.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // Runs the task on the main thread, in the order posted.
  virtual void post_main(std::function<void()> task) = 0;

  // Hands a batch of bridge messages (events, channel messages) to the page
  // shown in one webview. Called on the main thread.
  virtual void deliver(const std::string& webview, const nlohmann::json& batch) = 0;

  // Shows the window with this label and gives it the focus; false when there
  // is no such window. Called on the main thread.
  virtual bool present_window(const std::string& window) {
    (void)window;
    return false;
  }
};

}  // namespace fw
