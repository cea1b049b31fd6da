/*
 * Declares GtkShell, the Linux implementation of both fw::Runtime and fw::Desktop. It holds the
 * application, the WebKit context and network session, and maps of windows, webviews and overlays
 * keyed by label. The toolkit types are only forward-declared, so code that includes this header
 * needs no GTK or WebKit headers; internal.h includes them for the files that do. The bridge, the
 * main-view guard and the menu code reach the shell through its public accessors, such as app(),
 * config(), webview() and active_window().
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/asset_pack.h"
#include "framework/asset_server.h"
#include "framework/desktop.h"
#include "framework/runtime.h"
#include "framework/shell_config.h"

// These names match the toolkit's own struct tags, so the typedefs agree with the real headers
// when both are included.
typedef struct _AdwApplication AdwApplication;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkApplication GtkApplication;

namespace lumaro::linux_shell {

// Defined with the menu code; the shell holds it only through a shared pointer, so no definition
// is needed here.
struct MenuIndex;

struct RunOptions {
  bool automation = false;             // accept a WebDriver session
  std::vector<std::string> arguments;  // remaining arguments (URLs handed to the app)
};

// A webview together with the label of its window; webview() returns a copy of it inside an
// optional, which the bridge checks before using the view.
struct WebviewEntry {
  WebKitWebView* view = nullptr;
  std::string window;
};

// The shell over GTK 4, libadwaita and WebKitGTK: one application, its
// windows and webviews, the private schemes and the command bridge.
class GtkShell final : public fw::Runtime, public fw::Desktop {
 public:
  GtkShell(fw::ShellConfig config, RunOptions options);
  ~GtkShell() override;

  // Runs the event loop; the exit status of the process.
  int run();

  // Queues a task for the main loop; the bridge uses it to carry each command's reply back to the
  // main thread, whichever thread the responder ran on.
  void post_main(std::function<void()> task) override;
  void deliver(const std::string& webview, std::string batch) override;
  bool present_window(const std::string& window) override;

  std::optional<std::string> window_action(const std::string& window, fw::WindowAction action) override;
  bool set_color_scheme(const std::string& window, fw::ColorScheme scheme, std::string& error) override;
  bool set_menu_label(const std::vector<std::string>& path, const std::string& text) override;
  bool set_menu_enabled(const std::vector<std::string>& path, bool enabled) override;
  std::optional<std::string> show_message(const fw::MessageDialog& dialog) override;
  std::optional<std::string> ask(const fw::MessageDialog& dialog, const std::string& accept, const std::string& decline,
                                 std::function<void(bool)> answered) override;
  std::optional<std::string> open_uri(const std::string& uri) override;
  std::optional<std::string> create_child_webview(const fw::ChildWebview& spec) override;
  std::optional<std::string> place_child_webview(const std::string& label,
                                                 const std::optional<fw::ViewRect>& rect) override;
  std::optional<std::string> close_child_webview(const std::string& label) override;
  std::optional<std::string> webview_window(const std::string& label) override;
  std::optional<std::string> content_size(const std::string& window, double& width, double& height) override;
  std::optional<std::string> notify(const std::string& title, const std::string& body,
                                    const std::string& extra) override;
  void post_main_after(std::chrono::milliseconds delay, std::function<void()> task) override;

  fw::App& app() { return *app_; }
  GtkApplication* application() const;
  GtkWindow* window(const std::string& label) const;
  // The window that has the focus, or else the main window.
  GtkWindow* active_window() const;
  const fw::ShellConfig& config() const { return config_; }
  const fw::AssetServer& assets() const { return *server_; }
  std::optional<WebviewEntry> webview(const std::string& label) const;
  WebKitWebView* add_webview(const std::string& label, const std::string& window, bool main);
  void forget_webview(const std::string& label);
  void forget_window(const std::string& label);

  // Builds the application once; false after a failed build (reported).
  bool ensure_built();
  void opened(std::vector<std::string> urls);
  bool automation() const { return options_.automation; }
  WebKitWebView* main_webview() const;

 private:
  std::optional<std::string> build();
  std::optional<std::string> start_main_view();
  void create_context();
  void create_main_window();
  void install_menu();
  void ensure_tool_context();
  void install_notification_action();

  fw::ShellConfig config_;
  RunOptions options_;
  // app() dereferences this without a check, so callers may use app() only once the pointer is
  // set.
  std::unique_ptr<fw::App> app_;
  std::optional<fw::AssetTable> table_;
  std::unique_ptr<fw::AssetServer> server_;
  AdwApplication* application_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitNetworkSession* session_ = nullptr;
  // Keyed by webview label; the bridge looks up the entry here to compare a top frame's claimed
  // origin with the URI that the view shows.
  std::map<std::string, WebviewEntry> webviews_;
  std::map<std::string, GtkWindow*> windows_;
  std::map<std::string, void*> overlays_;  // window label -> the GtkOverlay holding its webviews
  WebKitWebContext* tool_context_ = nullptr;
  WebKitNetworkSession* tool_session_ = nullptr;
  // Positions of the plain menu items as recorded by install_menu; the relabelling and enabling
  // helpers declared in internal.h take this index.
  std::shared_ptr<MenuIndex> menu_;
  bool built_ = false;
  // Set once the main view has started loading; its failure, if it failed.
  std::optional<std::optional<std::string>> main_view_started_;
  int status_ = 0;
};

}  // namespace lumaro::linux_shell
