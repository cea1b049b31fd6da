/*
 * Implements the desktop file commands: it saves a received body into Downloads, copies a body
 * into a cache folder for an external viewer, captures the screen, and refuses dictation. Each
 * body-taking command reads the raw body and its file name through received_name and reaches the
 * desktop through the FileServices entry in the app's state registry. Every failure is reported by
 * throwing CommandError. Preview and screenshot copies live under the user cache, in a folder
 * named after the app identifier. Old previews are pruned by age before each new copy and at
 * start-up.
 */
#include "files/file_commands.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "files/capture.h"
#include "files/downloads.h"
#include "files/previews.h"
#include "framework/app.h"
#include "platform/file_services.h"

namespace lumaro {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoCacheFolder = "The application's cache folder could not be found.";
constexpr const char* kPreviews = "previews";

// Every failure below goes through here, so callers see one CommandError carrying the given text.
[[noreturn]] void fail(const std::string& text) { throw fw::CommandError(text); }

// Every command reaches the desktop through this one registry entry.
platform::FileServices& services(fw::App& app) { return app.state().get<platform::FileServices>(); }

// The body and the name of a file handed over as a raw body.
std::string received_name(const fw::CommandContext& ctx) {
  // Both the body and the name are required, so a call without a raw body or without a name fails
  // before anything touches the disk.
  if (!ctx.invocation.has_raw) fail(files::kNoContent);
  auto name = files::requested_name(ctx.invocation.raw.headers);
  if (!name) fail(files::kNoName);
  return *name;
}

// The application's own sub-folder of the user's cache, not created.
std::optional<fs::path> cache_path(fw::App& app, const char* name) {
  auto cache = services(app).cache_folder();
  if (!cache) return std::nullopt;
  // For example, cache folder <cache>, identifier app.id and name previews give
  // <cache>/app.id/previews.
  return *cache / app.info().identifier / name;
}

// The application's own sub-folder of the user's cache, created with its parents.
fs::path cache_subfolder(fw::App& app, const char* name) {
  auto path = cache_path(app, name);
  if (!path) fail(kNoCacheFolder);
  fs::path folder = *path;
  std::error_code error;
  // Errors come back through error rather than as an exception, so the system's message becomes
  // the command's error text; a folder that already exists is not an error.
  fs::create_directories(folder, error);
  if (error) fail(error.message());
  return folder;
}

fw::json save_download(fw::CommandContext& ctx) {
  const std::string name = received_name(ctx);
  auto& desktop = services(ctx.app);
  auto downloads = desktop.downloads_folder();
  if (!downloads) fail(files::kNoDownloads);
  auto path = files::write_new(*downloads, name, ctx.invocation.raw.body);
  // The failure text is the fixed prefix followed by write_new's own message.
  if (!path) fail(files::kNotSavedPrefix + path.error());
  desktop.reveal(path.value());
  // The caller gets the full path as a JSON string, and only after the file is written and
  // revealed.
  return path.value().string();
}

fw::json preview_download(fw::CommandContext& ctx) {
  const std::string name = received_name(ctx);
  if (!files::previewable(name)) fail(files::kNotPreviewable);
  const fs::path previews = cache_subfolder(ctx.app, kPreviews);
  // Pruning runs before the write, so it compares only earlier copies with the age limit.
  files::clear_stale_previews(previews);
  auto copy = files::write_new(previews, name, ctx.invocation.raw.body);
  if (!copy) fail(copy.error());
  // The copy stays for the viewer, however it was started, until it is stale.
  if (auto error = services(ctx.app).open_viewer(copy.value())) fail(*error);
  return nullptr;
}

void capture_screenshot(fw::CommandContext& ctx) {
  fw::App& app = ctx.app;
  // Folder creation and the name choice run on the calling thread, so their failures are thrown by
  // the command itself rather than reported by the task.
  const fs::path folder = cache_subfolder(app, "screenshots");
  auto file_name = files::capture_file_name(std::chrono::system_clock::now());
  if (!file_name) fail(file_name.error());
  // The task holds the responder by value and the app by reference, so the app must outlive work
  // queued on the blocking pool; the answer is sent from the pool thread.
  app.blocking_pool().post([&app, output = folder / file_name.value(), responder = ctx.responder()] {
    try {
      platform::CaptureRun run = services(app).capture_screen(output);
      // Outcomes in order: a platform error rejects; an empty picture rejects unless the run
      // succeeded, in which case it resolves null; a temporary picture is collected, and a null
      // result resolves null; otherwise the file's bytes are read and sent.
      if (run.error) return responder.reject(*run.error);
      if (run.picture.empty()) {
        if (!run.succeeded) return responder.reject(files::kCaptureRefused);
        return responder.resolve(nullptr);
      }
      if (run.temporary) {
        auto picture = files::collect_capture(run.picture, run.succeeded);
        if (!picture) return responder.reject(picture.error());
        return responder.resolve(picture.value() ? fw::json(*picture.value()) : fw::json(nullptr));
      }
      auto bytes = files::read_file(run.picture);
      if (!bytes) return responder.reject(bytes.error());
      responder.resolve(fw::json(bytes.value()));
    } catch (const std::exception& e) {
      responder.reject(e.what());
    }
  });
}

// Linux desktops have no system-wide dictation into the focused field; the
// composer falls back to the webview's speech recognition where it exists.
fw::json start_dictation(fw::CommandContext&) { fail(files::kDictationUnavailable); }

}  // namespace

void clear_stale_previews(fw::App& app) {
  // Without a cache folder there is nothing to prune, and the folder is not created here.
  if (auto previews = cache_path(app, kPreviews)) files::clear_stale_previews(*previews);
}

// save_download and preview_download run on the main thread and answer with their return value.
// capture_screenshot is registered unwrapped because it answers through its responder from the
// pool.
std::vector<fw::CommandSpec> file_commands() {
  return {
      {"save_download", fw::Runs::MainThread, fw::returning(save_download)},
      {"preview_download", fw::Runs::MainThread, fw::returning(preview_download)},
      {"capture_screenshot", fw::Runs::Async, capture_screenshot},
      {"start_dictation", fw::Runs::Async, fw::returning(start_dictation)},
  };
}

}  // namespace lumaro
