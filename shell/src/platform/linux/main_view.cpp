// The main webview keeps to the application's own documents: no navigation of
// its frames away from the app's origin (a frame may still show a blob or an
// allowed embedded origin), no new windows, and nothing dropped onto it. Each
// new document it commits replaces the previous page, whose channels close.
#include <string>
#include <vector>

#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

struct MainView {
  GtkShell* shell;
  std::string label;
  std::vector<std::string> origins;  // the app's own first, then the embedded ones
};

bool allowed(const MainView& view, const char* uri) {
  if (uri == nullptr) return false;
  const std::string target(uri);
  if (target.starts_with("about:") || target.starts_with("blob:")) return true;
  const std::string origin = origin_of(target);
  for (const auto& allowed : view.origins) {
    if (origin == allowed) return true;
  }
  return false;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (allowed(*static_cast<MainView*>(data),
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))) {
      return FALSE;
    }
  }
  webkit_policy_decision_ignore(decision);  // leaving the app, or a new window
  return TRUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const auto& view = *static_cast<MainView*>(data);
  fw::PageRef previous = view.shell->app().new_page(view.label);
  const auto& hooks = view.shell->config().hooks;
  if (previous.load != 0 && hooks.page_left) hooks.page_left(view.shell->app(), previous);
}

// WebKit accepts drops through a drop target controller of its own; left
// attached, it no longer sees any event.
void refuse_drops(GtkWidget* widget) {
  GListModel* controllers = gtk_widget_observe_controllers(widget);
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    auto* controller = static_cast<GtkEventController*>(g_list_model_get_item(controllers, i));
    if (GTK_IS_DROP_TARGET_ASYNC(controller) || GTK_IS_DROP_TARGET(controller)) {
      gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_NONE);
    }
    g_object_unref(controller);
  }
  g_object_unref(controllers);
}

void free_view(gpointer data, GClosure*) { delete static_cast<MainView*>(data); }

}  // namespace

void guard_main_view(GtkShell& shell, WebKitWebView* view, const std::string& label) {
  const fw::WindowConfig& window = shell.config().window;
  std::vector<std::string> origins{origin_of(window.url)};
  for (const auto& origin : window.frame_origins) origins.push_back(origin);
  g_signal_connect_data(view, "decide-policy", G_CALLBACK(on_decide_policy), new MainView{&shell, label, origins},
                        free_view, GConnectFlags(0));
  g_signal_connect_data(view, "load-changed", G_CALLBACK(on_load_changed), new MainView{&shell, label, {}}, free_view,
                        GConnectFlags(0));
  refuse_drops(GTK_WIDGET(view));
}

}  // namespace lumaro::linux_shell
