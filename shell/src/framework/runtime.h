#pragma once

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace fw {

// What the framework needs from the windowing layer. The platform layer
// implements it over the real toolkit; tests can drive the framework with a
// small stand-in.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // Runs the task on the main thread, in the order posted.
  virtual void post_main(std::function<void()> task) = 0;

  // Runs the task on the main thread once the delay has passed. The toolkit
  // layer uses its own timers; this fallback sleeps on a thread of its own.
  virtual void post_main_after(std::chrono::milliseconds delay, std::function<void()> task) {
    std::thread([this, delay, task = std::move(task)]() mutable {
      std::this_thread::sleep_for(delay);
      post_main(std::move(task));
    }).detach();
  }

  // Hands a batch of bridge messages (events, channel messages) to the page
  // shown in one webview: the text of a JSON array, serialised by the
  // senders. Called on the main thread.
  virtual void deliver(const std::string& webview, std::string batch) = 0;

  // Shows the window with this label and gives it the focus; false when there
  // is no such window. Called on the main thread.
  virtual bool present_window(const std::string& window) {
    (void)window;
    return false;
  }
};

}  // namespace fw
