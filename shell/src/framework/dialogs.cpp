/*
 * Runs dialogs on the main thread. show() posts the dialog and returns at once. ask() posts the
 * question and blocks the calling worker on a shared Answer until the desktop's callback, a
 * failure to show the dialog, or the pool's stop request.
 */
#include "framework/dialogs.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>

#include "framework/worker_pool.h"

namespace fw::dialogs {
namespace {

// Shared through a shared_ptr by the waiting worker and the main-thread callback, so it lives as
// long as whichever side finishes last.
struct Answer {
  std::mutex mutex;
  std::condition_variable_any changed;
  std::optional<bool> value;

  void set(bool accepted) {
    {
      std::lock_guard lock(mutex);
      // Only the first answer counts; later calls are ignored.
      if (value) return;
      value = accepted;
    }
    changed.notify_all();
  }
};

}  // namespace

void show(App& app, MessageDialog dialog) {
  // The dialog is moved into the task because the task runs after show() has returned.
  app.runtime().post_main([&app, dialog = std::move(dialog)] {
    if (auto error = app.desktop().show_message(dialog)) {
      std::fprintf(stderr, "Unable to show the dialog \"%s\": %s\n", dialog.title.c_str(), error->c_str());
    }
  });
}

bool ask(App& app, MessageDialog dialog, std::string accept, std::string decline) {
  auto answer = std::make_shared<Answer>();
  app.runtime().post_main(
      [&app, answer, dialog = std::move(dialog), accept = std::move(accept), decline = std::move(decline)] {
        auto error = app.desktop().ask(dialog, accept, decline, [answer](bool accepted) { answer->set(accepted); });
        // A dialog that could not be shown answers false, so the waiting worker is released.
        if (error) {
          std::fprintf(stderr, "Unable to show the dialog \"%s\": %s\n", dialog.title.c_str(), error->c_str());
          answer->set(false);
        }
      });
  std::unique_lock lock(answer->mutex);
  // The wait ends either when an answer is set or when the worker's stop token is requested. In
  // the second case the value is empty, and value_or gives false.
  answer->changed.wait(lock, WorkerPool::current_stop(), [&] { return answer->value.has_value(); });
  return answer->value.value_or(false);
}

}  // namespace fw::dialogs
