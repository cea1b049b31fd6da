// System notifications through GNotification. Clicking one brings the main
// window forward and tells the pages, with the notification's extra data.
#include "framework/builtin_commands.h"
#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

// The action is registered under this name on the application and addressed as "app." plus this
// name in notify, so the two spellings must stay the same.
constexpr const char* kActivated = "notification-activated";

void on_activated(GSimpleAction*, GVariant* parameter, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  shell->present_window(shell->config().window.label);
  // Parsing without exceptions turns malformed text, an empty string for instance, into a
  // discarded value, which is replaced by null so the event always carries an "extra" member.
  nlohmann::json extra = nlohmann::json::parse(g_variant_get_string(parameter, nullptr), nullptr, false);
  if (extra.is_discarded()) extra = nullptr;
  shell->app().events().emit(fw::kNotificationAction, {{"extra", extra}});
}

}  // namespace

void GtkShell::install_notification_action() {
  // The action takes a string parameter, matching the string target that notify attaches to each
  // notification.
  GSimpleAction* action = g_simple_action_new(kActivated, G_VARIANT_TYPE_STRING);
  g_signal_connect(action, "activate", G_CALLBACK(on_activated), this);
  g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
  // The action map holds its own reference, so dropping this one leaves the action alive for the
  // application's lifetime.
  g_object_unref(action);
}

std::optional<std::string> GtkShell::notify(const std::string& title, const std::string& body,
                                            const std::string& extra) {
  GNotification* notification = g_notification_new(title.c_str());
  if (!body.empty()) g_notification_set_body(notification, body.c_str());
  // Clicking the notification activates the application action with the extra text as its
  // parameter, which on_activated then parses as JSON.
  g_notification_set_default_action_and_target_value(notification, (std::string("app.") + kActivated).c_str(),
                                                     g_variant_new_string(extra.c_str()));
  g_application_send_notification(G_APPLICATION(application_), nullptr, notification);
  g_object_unref(notification);
  // No failure is ever reported: sending is fire-and-forget.
  return std::nullopt;
}

}  // namespace lumaro::linux_shell
