/*
 * Runs the Linux desktop shell on libadwaita and WebKitGTK. GtkShell owns the application object,
 * one web context and network session, and maps of windows, webviews and overlays keyed by label.
 * run() initialises GTK and registers the application; only the first instance starts loading the
 * main page early. The activate or open signal then builds the rest once through ensure_built.
 * Closures queued by post_main and post_main_after run on the default main context that
 * g_application_run iterates.
 */
#include "platform/linux/gtk_shell.h"

#include <cstdio>

#include "platform/linux/bridge_script.h"
#include "platform/linux/heap_trim.h"
#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

// One-shot source callback: returning G_SOURCE_REMOVE detaches the source, whose destroy notify,
// delete_task, then frees the heap closure.
gboolean run_task(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void on_activate(GApplication*, gpointer self) { static_cast<GtkShell*>(self)->ensure_built(); }

void on_open(GApplication*, GFile** files, int count, const char*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (!shell->ensure_built()) return;
  std::vector<std::string> urls;
  for (int i = 0; i < count; ++i) {
    char* uri = g_file_get_uri(files[i]);
    urls.emplace_back(uri);
    g_free(uri);
  }
  shell->opened(std::move(urls));
}

// Reports the application-wide dark flag as one ThemeChanged event labelled with the main window.
// It does so only when a window event hook is set.
void on_dark_changed(AdwStyleManager* manager, GParamSpec*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (!shell->config().hooks.window_event) return;
  fw::WindowEvent event{fw::WindowEvent::Kind::ThemeChanged, shell->config().window.label,
                        adw_style_manager_get_dark(manager) != FALSE};
  shell->config().hooks.window_event(shell->app(), event);
}

// Allocated on the heap for each window and freed by on_window_destroyed; it carries the labels to
// drop when the window goes.
struct WindowBinding {
  GtkShell* shell;
  std::string window;
  std::string webview;
};

void on_window_destroyed(GtkWidget*, gpointer data) {
  auto* binding = static_cast<WindowBinding*>(data);
  // Entries are removed before the hook runs, so the hook already sees the window and its webview
  // gone.
  binding->shell->forget_window(binding->window);
  binding->shell->forget_webview(binding->webview);
  if (binding->shell->config().hooks.window_event) {
    binding->shell->config().hooks.window_event(binding->shell->app(),
                                                {fw::WindowEvent::Kind::Destroyed, binding->window, false});
  }
  delete binding;
}

// Where no compositor draws window shadows, GTK frames a client-decorated
// window with a solid border (its resize edges) inside the window's default
// size. The configured size is the content's, so the frame is added to it;
// by now the window is realized and styled as solid or not.
void on_window_realized(GtkWidget* window, gpointer data) {
  // Example: content of 800x600 with 1-pixel borders and no padding gives a default size of
  // 802x602.
  const auto* size = static_cast<const std::pair<int, int>*>(data);
  GtkStyleContext* style = gtk_widget_get_style_context(window);
  GtkBorder padding{}, border{};
  gtk_style_context_get_padding(style, &padding);
  gtk_style_context_get_border(style, &border);
  gtk_window_set_default_size(GTK_WINDOW(window),
                              size->first + padding.left + padding.right + border.left + border.right,
                              size->second + padding.top + padding.bottom + border.top + border.bottom);
}

std::string user_dir(const char* base, const char* leaf) {
  // Example: base ~/.cache with leaf webview gives ~/.cache/app.lumaro.desktop/webview.
  gchar* path = g_build_filename(base, "app.lumaro.desktop", leaf, nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

}  // namespace

std::string origin_of(const std::string& uri) {
  std::size_t scheme_end = uri.find("://");
  if (scheme_end == std::string::npos) return "null";
  std::size_t host_end = uri.find_first_of("/?#", scheme_end + 3);
  return uri.substr(0, host_end);
}

GtkShell::GtkShell(fw::ShellConfig config, RunOptions options)
    : config_(std::move(config)), options_(std::move(options)) {
  app_ = std::make_unique<fw::App>(config_.info, *this);
  app_->set_desktop(this);
  if (config_.setup) config_.setup(*app_);
  // The setup hook has already run before the router exists. The router takes a copy of the
  // command table, and its posting function captures the address of the app's async pool.
  auto commands = config_.commands;
  app_->set_router(
      std::make_unique<fw::CommandRouter>(std::move(commands), config_.capabilities,
                                          [pool = &app_->async_pool()](auto task) { pool->post(std::move(task)); }));
}

GtkShell::~GtkShell() {
  if (application_ != nullptr) g_object_unref(application_);
}

// An idle source at default priority competes with other default-priority events instead of
// waiting for the loop to be idle. The null context attaches it to the default main context.
void GtkShell::post_main(std::function<void()> task) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, new std::function<void()>(std::move(task)), delete_task);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

// Returns a copy, which stays valid after the map changes.
std::optional<WebviewEntry> GtkShell::webview(const std::string& label) const {
  auto it = webviews_.find(label);
  if (it == webviews_.end()) return std::nullopt;
  return it->second;
}

WebKitWebView* GtkShell::main_webview() const {
  auto entry = webview(config_.window.webview_label);
  return entry ? entry->view : nullptr;
}

GtkApplication* GtkShell::application() const { return GTK_APPLICATION(application_); }

GtkWindow* GtkShell::window(const std::string& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

// Falls back to the main window when no window of the application is active; the result is null
// once that window is gone.
GtkWindow* GtkShell::active_window() const {
  GtkWindow* active = gtk_application_get_active_window(GTK_APPLICATION(application_));
  return active != nullptr ? active : window(config_.window.label);
}

void GtkShell::forget_window(const std::string& label) {
  windows_.erase(label);
  // Every webview placed in the window is removed as well, together with its event registrations.
  for (auto it = webviews_.begin(); it != webviews_.end();) {
    if (it->second.window == label) {
      app_->events().forget(it->first);
      it = webviews_.erase(it);
    } else {
      ++it;
    }
  }
  overlays_.erase(label);
}

void GtkShell::post_main_after(std::chrono::milliseconds delay, std::function<void()> task) {
  // Fires once, because run_task removes the source; the millisecond count is narrowed to guint.
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_task,
                     new std::function<void()>(std::move(task)), delete_task);
}

void GtkShell::forget_webview(const std::string& label) {
  webviews_.erase(label);
  app_->events().forget(label);
}

void GtkShell::deliver(const std::string& label, std::string batch) {
  auto entry = webview(label);
  // A batch for an unknown label is dropped silently.
  if (!entry) return;
  // The batch travels as one JSON text in a function argument (no script
  // literal to escape); the bridge hands it on as is.
  static constexpr const char* kDeliver = "window.__lumaroDeliver && window.__lumaroDeliver(batch)";
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "batch", g_variant_new_take_string(g_strndup(batch.data(), batch.size())));
  // Runs in the bridge world, where the bridge script defines __lumaroDeliver; the && skips frames
  // where that script never ran. No callback is passed, so the result is ignored.
  webkit_web_view_call_async_javascript_function(entry->view, kDeliver, -1, g_variant_builder_end(&arguments),
                                                 kBridgeWorld, nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::opened(std::vector<std::string> urls) {
  if (config_.hooks.run_event) config_.hooks.run_event(*app_, {fw::RunEvent::Kind::Opened, std::move(urls)});
}

// Builds only once: later calls return whether that first build succeeded. A failure sets status
// 101, which run() returns in place of the loop's status.
bool GtkShell::ensure_built() {
  if (built_) return status_ == 0;
  built_ = true;
  if (auto error = build()) {
    std::fprintf(stderr, "Unable to start the desktop application: %s\n", error->c_str());
    status_ = 101;
    g_application_quit(G_APPLICATION(application_));
    return false;
  }
  return true;
}

// The page's web process and its load start first, so that they run while
// the rest of the window is built.
std::optional<std::string> GtkShell::start_main_view() {
  // The outer optional marks the start as done and the inner one keeps its error. A second call,
  // such as from build after run started the view early, therefore returns the same result without
  // starting again.
  if (main_view_started_) return *main_view_started_;
  main_view_started_.emplace();
  table_ = fw::AssetTable::open(config_.assets);
  // The assignment stores the error and returns it in one step.
  if (!table_) return *(main_view_started_ = "the embedded web interface is damaged");
  server_ = std::make_unique<fw::AssetServer>(*table_, config_.content_policy);
  create_context();
  const fw::WindowConfig& wc = config_.window;
  WebKitWebView* view = add_webview(wc.webview_label, wc.label, true);
  guard_main_view(*this, view, wc.webview_label);
  // Channels are scaled from 0-255 to 0-1 and the colour is opaque: red 51 becomes 0.2.
  GdkRGBA background{wc.background.r / 255.0f, wc.background.g / 255.0f, wc.background.b / 255.0f, 1.0f};
  webkit_web_view_set_background_color(view, &background);
  webkit_web_view_load_uri(view, wc.url.c_str());
  return std::nullopt;
}

std::optional<std::string> GtkShell::build() {
  if (auto error = start_main_view()) return error;
  install_notification_action();
  install_menu();  // before the window, which shows the application's menu bar
  create_main_window();
  // The window counts as created when the main webview entry made in start_main_view is still
  // present.
  if (main_webview() == nullptr) return "the main window could not be created";
  return std::nullopt;
}

void GtkShell::create_context() {
  context_ = webkit_web_context_new();
  install_app_scheme(*this, context_, config_.app_scheme);
  for (const auto& [scheme, handler] : config_.schemes) install_scheme(*this, context_, scheme, handler);
  // With automation the engine's automation session is used. Otherwise the session keeps its data
  // and cache in webview folders under the user's data and cache directories.
  if (options_.automation) {
    install_automation(*this, context_);
    session_ = webkit_web_context_get_network_session_for_automation(context_);
  } else {
    session_ = webkit_network_session_new(user_dir(g_get_user_data_dir(), "webview").c_str(),
                                          user_dir(g_get_user_cache_dir(), "webview").c_str());
  }
}

WebKitWebView* GtkShell::add_webview(const std::string& label, const std::string& window, bool main) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, config_.window.developer_tools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Only the main view gets the command bridge; others get a bare content manager.
  WebKitUserContentManager* content = main ? create_bridge(*this, label, window) : webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "network-session", session_,
                                            "settings", settings, "user-content-manager", content,
                                            "is-controlled-by-automation", main && options_.automation, nullptr));
  // The view holds its own references, so the local ones are released.
  g_object_unref(settings);
  g_object_unref(content);
  // The label is stored on the view as object data and freed with it; a label already in the map
  // is replaced.
  g_object_set_data_full(G_OBJECT(view), "lumaro-label", g_strdup(label.c_str()), g_free);
  webviews_[label] = {view, window};
  return view;
}

void GtkShell::create_main_window() {
  const fw::WindowConfig& wc = config_.window;
  GtkWidget* window = gtk_application_window_new(GTK_APPLICATION(application_));
  gtk_window_set_title(GTK_WINDOW(window), wc.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), wc.width, wc.height);
  // The content size is copied to the heap for the realize handler and freed by the closure notify
  // when the handler goes.
  g_signal_connect_data(
      window, "realize", G_CALLBACK(on_window_realized), new std::pair<int, int>(wc.width, wc.height),
      [](gpointer data, GClosure*) { delete static_cast<std::pair<int, int>*>(data); }, GConnectFlags(0));
  trim_heap_after_frames(window);
  gtk_widget_set_size_request(window, wc.min_width, wc.min_height);
  gtk_widget_set_name(window, wc.label.c_str());

  WebKitWebView* view = main_webview();
  GtkWidget* overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), GTK_WIDGET(view));
  if (wc.overlay_title_bar) {
    // No drawn title bar: the page paints under where it would be, and the
    // window controls sit over the page's toolbar.
    gtk_window_set_titlebar(GTK_WINDOW(window), gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0));
    GtkWidget* controls = gtk_window_controls_new(GTK_PACK_START);
    gtk_window_controls_set_decoration_layout(GTK_WINDOW_CONTROLS(controls), "close,minimize,maximize:");
    gtk_widget_set_halign(controls, GTK_ALIGN_START);
    gtk_widget_set_valign(controls, GTK_ALIGN_START);
    gtk_widget_set_margin_start(controls, wc.controls_x);
    // Example: a controls_y of 20 gives a top margin of 8, and any value up to 12 gives 0.
    gtk_widget_set_margin_top(controls, std::max(0, wc.controls_y - 12));
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), controls);
  }
  // The menu bar sits above the page, in the window itself, whatever the
  // desktop's own habits for application menus.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  // With a menubar model, a popover menu bar built from it goes above the overlay, which expands
  // to the remaining height. Without one, the overlay alone fills the window.
  GMenuModel* menubar = gtk_application_get_menubar(GTK_APPLICATION(application_));
  if (menubar != nullptr) {
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(column), gtk_popover_menu_bar_new_from_model(menubar));
    gtk_widget_set_vexpand(overlay, TRUE);
    gtk_box_append(GTK_BOX(column), overlay);
    gtk_window_set_child(GTK_WINDOW(window), column);
  } else {
    gtk_window_set_child(GTK_WINDOW(window), overlay);
  }
  overlays_[wc.label] = overlay;
  windows_[wc.label] = GTK_WINDOW(window);
  auto* binding = new WindowBinding{this, wc.label, wc.webview_label};
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), binding);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
}

void GtkShell::install_menu() {
  // Without a builder menu_ stays null, which makes set_menu_label and set_menu_enabled return
  // false.
  if (!config_.hooks.menu_builder) return;
  menu_ = linux_shell::install_menu(*this, GTK_APPLICATION(application_), config_.hooks.menu_builder(*app_));
}

int GtkShell::run() {
  if (!gtk_init_check()) {
    std::fprintf(stderr, "Unable to start the desktop application: no display is available\n");
    return 101;
  }
  adw_init();
  // G_APPLICATION_HANDLES_OPEN makes files or URIs on the command line arrive through the open
  // signal instead of activate.
  application_ = adw_application_new(config_.info.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
  g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(application_, "open", G_CALLBACK(on_open), this);
  g_signal_connect(adw_style_manager_get_default(), "notify::dark", G_CALLBACK(on_dark_changed), this);
  // The first instance starts its page now; a second one only hands its
  // arguments over, so it starts nothing (it registers again harmlessly).
  if (g_application_register(G_APPLICATION(application_), nullptr, nullptr) &&
      !g_application_get_is_remote(G_APPLICATION(application_))) {
    start_main_view();
  }
  // argv points into options_.arguments, which lives as long as the shell; the first entry only
  // fills the program-name slot.
  std::vector<char*> argv;
  std::string program = "lumaro";
  argv.push_back(program.data());
  for (auto& argument : options_.arguments) argv.push_back(argument.data());
  int status = g_application_run(G_APPLICATION(application_), static_cast<int>(argv.size()), argv.data());
  // A failed build's status takes precedence over the loop's own exit status.
  return status_ != 0 ? status_ : status;
}

}  // namespace lumaro::linux_shell
