// The desktop side of saving, previewing and capturing files: the XDG user
// directories, the file manager over D-Bus, the default viewer through GIO and
// the screenshot portal or an interactive capture program.
#include "platform/file_services.h"

#include <gdk/gdk.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace lumaro::platform {
namespace {

namespace fs = std::filesystem;

std::string take_message(GError*& error, const char* otherwise) {
  std::string text = error != nullptr ? error->message : otherwise;
  g_clear_error(&error);
  return text;
}

GAppLaunchContext* launch_context() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : nullptr;
}

void open_folder(const fs::path& folder) {
  gchar* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  GAppLaunchContext* context = launch_context();
  g_app_info_launch_default_for_uri(uri, context, nullptr);
  if (context != nullptr) g_object_unref(context);
  g_free(uri);
}

struct RevealCall {
  fs::path folder;
};

void reveal_answered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<RevealCall> call(static_cast<RevealCall*>(data));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    return;
  }
  g_clear_error(&error);
  open_folder(call->folder);
}

// The Screenshot request of the desktop portal. Nothing when no portal
// answers, so that a capture program is tried instead.
std::optional<CaptureRun> portal_capture() {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::optional<CaptureRun> outcome;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
  } else {
    static std::atomic<unsigned> counter{0};
    const std::string token = "lumaro" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without the leading ':'
    for (char& c : sender) {
      if (c == '.') c = '_';
    }
    const std::string request = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;

    // Every Response the portal sends this connection, by request path: a
    // portal older than "handle_token" names the path only in its reply, and
    // may answer before that reply is read, so no answer may be missed.
    struct Answer {
      guint32 response = 2;
      std::string uri;
    };
    std::map<std::string, Answer> answers;
    auto on_response = +[](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                           GVariant* parameters, gpointer data) {
      Answer answer;
      GVariant* results = nullptr;
      g_variant_get(parameters, "(u@a{sv})", &answer.response, &results);
      const gchar* uri = nullptr;
      if (results != nullptr && g_variant_lookup(results, "uri", "&s", &uri)) answer.uri = uri;
      if (results != nullptr) g_variant_unref(results);
      static_cast<std::map<std::string, Answer>*>(data)->insert_or_assign(path, answer);
    };
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, "org.freedesktop.portal.Desktop", "org.freedesktop.portal.Request", "Response", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, on_response, &answers, nullptr);

    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "interactive", g_variant_new_boolean(TRUE));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Screenshot",
        "Screenshot", g_variant_new("(sa{sv})", "", &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, &error);
    if (reply == nullptr) {
      g_clear_error(&error);
    } else {
      const gchar* handle = nullptr;
      g_variant_get(reply, "(&o)", &handle);
      const std::string awaited = handle != nullptr ? handle : request;
      g_variant_unref(reply);
      // The user selects for as long as they like.
      while (!answers.contains(awaited)) g_main_context_iteration(context, TRUE);
      const Answer& answer = answers.at(awaited);
      CaptureRun run;
      run.temporary = false;  // the portal's file is the user's screenshot, not ours
      if (answer.response == 0 && !answer.uri.empty()) {
        gchar* path = g_filename_from_uri(answer.uri.c_str(), nullptr, nullptr);
        if (path != nullptr) run.picture = path;
        g_free(path);
        run.succeeded = true;
      } else {
        run.succeeded = answer.response == 1;  // cancelled by the user: no picture
      }
      outcome = run;
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_object_unref(bus);
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return outcome;
}

// Interactive capture programs of the common desktops, each told to let the
// user pick a region or window and to write the PNG to the output path.
std::vector<std::string> capture_command(const fs::path& output) {
  const std::vector<std::vector<std::string>> programs = {
      {"gnome-screenshot", "--area", "--file", output},
      {"spectacle", "--region", "--background", "--nonotify", "--output", output},
      {"xfce4-screenshooter", "--region", "--save", output},
      {"scrot", "--select", output},
      {"maim", "--select", output},
  };
  for (const auto& command : programs) {
    gchar* found = g_find_program_in_path(command[0].c_str());
    if (found == nullptr) continue;
    std::vector<std::string> argv = command;
    argv[0] = found;
    g_free(found);
    return argv;
  }
  return {};
}

class DesktopFileServices final : public FileServices {
 public:
  std::optional<fs::path> downloads_folder() override {
    const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder == nullptr || *folder == '\0') return std::nullopt;
    return fs::path(folder);
  }

  std::optional<fs::path> cache_folder() override {
    const gchar* folder = g_get_user_cache_dir();
    if (folder == nullptr || *folder == '\0') return std::nullopt;
    return fs::path(folder);
  }

  void reveal(const fs::path& file) override {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (bus == nullptr || uri == nullptr) {
      g_free(uri);
      if (bus != nullptr) g_object_unref(bus);
      open_folder(file.parent_path());
      return;
    }
    const gchar* uris[] = {uri, nullptr};
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, reveal_answered, new RevealCall{file.parent_path()});
    g_free(uri);
    g_object_unref(bus);
  }

  std::optional<std::string> open_viewer(const fs::path& file, std::function<void()> ended) override {
    gchar* content_type = g_content_type_guess(file.filename().c_str(), nullptr, 0, nullptr);
    GAppInfo* viewer = g_app_info_get_default_for_type(content_type, FALSE);
    g_free(content_type);
    if (viewer == nullptr) return "No application is set to open this type of file.";
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    GList uris{uri, nullptr, nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    GAppLaunchContext* context = launch_context();
    gboolean started = FALSE;
    if (G_IS_DESKTOP_APP_INFO(viewer)) {
      // Not reaped by GLib, so that the wait below sees the viewer's end.
      started = g_desktop_app_info_launch_uris_as_manager(
          G_DESKTOP_APP_INFO(viewer), &uris, context,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
          [](GDesktopAppInfo*, GPid launched, gpointer data) { *static_cast<GPid*>(data) = launched; }, &pid, &error);
    } else {
      started = g_app_info_launch_uris(viewer, &uris, context, &error);
    }
    if (context != nullptr) g_object_unref(context);
    g_object_unref(viewer);
    g_free(uri);
    if (!started) return take_message(error, "The viewer could not be started.");
    // A viewer started over D-Bus activation has no process of ours to wait
    // for; its copy stays in the cache like one whose viewer was killed.
    if (pid <= 0) return std::nullopt;
    std::thread([pid, ended = std::move(ended)] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      ended();
    }).detach();
    return std::nullopt;
  }

  CaptureRun capture_screen(const fs::path& output) override {
    if (auto portal = portal_capture()) return *portal;
    CaptureRun run;
    run.picture = output;
    std::vector<std::string> command = capture_command(output);
    if (command.empty()) {
      run.error =
          "No screen capture program was found. Install gnome-screenshot, spectacle, xfce4-screenshooter, scrot or "
          "maim.";
      return run;
    }
    std::vector<gchar*> argv;
    for (auto& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    gint status = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr, nullptr, nullptr,
                      &status, &error)) {
      run.error = take_message(error, "The screen capture program could not be started.");
      return run;
    }
    run.succeeded = g_spawn_check_wait_status(status, nullptr) != FALSE;
    return run;
  }
};

}  // namespace

std::shared_ptr<FileServices> desktop_file_services() { return std::make_shared<DesktopFileServices>(); }

}  // namespace lumaro::platform
