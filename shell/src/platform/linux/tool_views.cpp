// Child webviews that show tool documents over the main webview: their own
// web context (which knows only the tool scheme, so neither the app's origin
// nor the command bridge can be reached, even by address), an ephemeral data
// store, and no way out: no navigation but to their own addresses, no new
// windows, no downloads, no permissions.
#include <cmath>
#include <set>

#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

// The label of a tool's view, on the view: the main page's view has none.
constexpr const char* kToolKey = "lumaro-tool";

struct ToolPolicy {
  std::set<std::string> allowed;
};

void free_policy(gpointer data, GClosure*) { delete static_cast<ToolPolicy*>(data); }

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* policy = static_cast<ToolPolicy*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      webkit_policy_decision_ignore(decision);  // a download
      return TRUE;
    }
    return FALSE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr || !policy->allowed.contains(uri)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean on_download_decide(WebKitDownload* download, gchar*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

void on_download(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_download_decide), nullptr);
  webkit_download_cancel(download);
}

// WebKit hands a key press back to GTK once the page has left it unhandled
// (no listener called preventDefault), and only then does it bubble from the
// focused view up to the overlay that holds it. A tool's page can thus keep
// Escape for itself; left alone, the key goes to the app as it would had the
// app's page had the focus.
gboolean on_overlay_key(GtkEventControllerKey* controller, guint keyval, guint, GdkModifierType state, gpointer data) {
  constexpr auto kModifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK;
  if (keyval != GDK_KEY_Escape || (state & kModifiers) != 0) return FALSE;
  GtkWidget* overlay = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(controller));
  GtkWidget* focus = gtk_root_get_focus(gtk_widget_get_root(overlay));
  const auto* label =
      focus == nullptr ? nullptr : static_cast<const char*>(g_object_get_data(G_OBJECT(focus), kToolKey));
  auto* shell = static_cast<GtkShell*>(data);
  const auto& hook = shell->config().hooks.child_escape;
  if (label == nullptr || !hook) return FALSE;
  hook(shell->app(), label);
  return TRUE;
}

struct PlacedRect {
  int x, y, width, height;
};

// Child webviews get exactly the rectangle they were placed at; other
// overlay children (the window controls) keep the overlay's own placement.
gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer) {
  auto* rect = static_cast<PlacedRect*>(g_object_get_data(G_OBJECT(widget), "lumaro-rect"));
  if (rect == nullptr) return FALSE;
  *allocation = {rect->x, rect->y, rect->width, rect->height};
  return TRUE;
}

void set_rect(GtkWidget* widget, PlacedRect rect) {
  gtk_widget_set_size_request(widget, rect.width, rect.height);
  g_object_set_data_full(G_OBJECT(widget), "lumaro-rect", new PlacedRect(rect),
                         [](gpointer data) { delete static_cast<PlacedRect*>(data); });
}

GtkOverlay* overlay_of(const std::map<std::string, void*>& overlays, const std::string& window) {
  auto it = overlays.find(window);
  return it == overlays.end() ? nullptr : GTK_OVERLAY(it->second);
}

}  // namespace

void GtkShell::ensure_tool_context() {
  if (tool_context_ != nullptr) return;
  tool_context_ = webkit_web_context_new();
  tool_session_ = webkit_network_session_new_ephemeral();
  g_signal_connect(tool_session_, "download-started", G_CALLBACK(on_download), nullptr);
  for (const auto& [scheme, handler] : config_.schemes) install_scheme(*this, tool_context_, scheme, handler);
}

std::optional<std::string> GtkShell::create_child_webview(const fw::ChildWebview& spec) {
  GtkOverlay* overlay = overlay_of(overlays_, spec.window);
  if (overlay == nullptr) return "the window does not exist";
  ensure_tool_context();
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", tool_context_, "network-session", tool_session_, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  g_object_set_data_full(G_OBJECT(view), "lumaro-label", g_strdup(spec.label.c_str()), g_free);
  auto* policy = new ToolPolicy{{spec.allowed.begin(), spec.allowed.end()}};
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), policy, free_policy, GConnectFlags(0));
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), nullptr);
  GtkWidget* widget = GTK_WIDGET(view);
  g_object_set_data_full(G_OBJECT(view), kToolKey, g_strdup(spec.label.c_str()), g_free);
  gtk_widget_set_halign(widget, GTK_ALIGN_START);
  gtk_widget_set_valign(widget, GTK_ALIGN_START);
  set_rect(widget, {0, 0, 1, 1});
  if (g_object_get_data(G_OBJECT(overlay), "lumaro-placing") == nullptr) {
    g_signal_connect(overlay, "get-child-position", G_CALLBACK(on_child_position), nullptr);
    g_object_set_data(G_OBJECT(overlay), "lumaro-placing", overlay);
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(on_overlay_key), this);
    gtk_widget_add_controller(GTK_WIDGET(overlay), keys);
  }
  gtk_overlay_add_overlay(overlay, widget);
  webviews_[spec.label] = {view, spec.window};
  webkit_web_view_load_uri(view, spec.uri.c_str());
  return std::nullopt;
}

std::optional<std::string> GtkShell::place_child_webview(const std::string& label,
                                                         const std::optional<fw::ViewRect>& rect) {
  auto entry = webview(label);
  if (!entry) return "the webview does not exist";
  GtkWidget* widget = GTK_WIDGET(entry->view);
  if (!rect) {
    gtk_widget_set_visible(widget, FALSE);
    return std::nullopt;
  }
  set_rect(widget, {static_cast<int>(std::lround(rect->x)), static_cast<int>(std::lround(rect->y)),
                    std::max(1, static_cast<int>(std::lround(rect->width))),
                    std::max(1, static_cast<int>(std::lround(rect->height)))});
  gtk_widget_set_visible(widget, TRUE);
  gtk_widget_queue_allocate(gtk_widget_get_parent(widget));
  return std::nullopt;
}

std::optional<std::string> GtkShell::close_child_webview(const std::string& label) {
  auto entry = webview(label);
  if (!entry) return "the webview does not exist";
  GtkOverlay* overlay = overlay_of(overlays_, entry->window);
  if (overlay != nullptr) gtk_overlay_remove_overlay(overlay, GTK_WIDGET(entry->view));
  forget_webview(label);
  return std::nullopt;
}

std::optional<std::string> GtkShell::webview_window(const std::string& label) {
  auto entry = webview(label);
  if (!entry) return std::nullopt;
  return entry->window;
}

std::optional<std::string> GtkShell::content_size(const std::string& window, double& width, double& height) {
  GtkOverlay* overlay = overlay_of(overlays_, window);
  if (overlay == nullptr) return "the window does not exist";
  width = gtk_widget_get_width(GTK_WIDGET(overlay));
  height = gtk_widget_get_height(GTK_WIDGET(overlay));
  return std::nullopt;
}

}  // namespace lumaro::linux_shell
