// Message dialogs and questions on libadwaita's AdwMessageDialog, over the
// window that has the focus (or the main window).

#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

// Response ids shared by ask and on_response. Only kAccept counts as yes, so any other response,
// including the close response, reads as a decline.
constexpr const char* kAccept = "accept";
constexpr const char* kDecline = "decline";

// The standard OK, in the toolkit's own words.
const char* ok_label() { return g_dgettext("gtk40", "_OK"); }

// The answer reaches the caller once: from the response, or with false when
// the dialog goes without one (closed with its window).
struct Question {
  std::function<void(bool)> answered;
  bool done = false;

  // The done flag lets only the first call through, so the false that forget_question sends after
  // a real response is dropped.
  void answer(bool accepted) {
    if (done) return;
    done = true;
    answered(accepted);
  }
};

void on_response(AdwMessageDialog*, const char* response, gpointer data) {
  static_cast<Question*>(data)->answer(g_strcmp0(response, kAccept) == 0);
}

// Destroy-notify of the response handler, run when the handler goes away with the dialog. It
// answers false if no response came, then frees the Question that the connection owns.
void forget_question(gpointer data, GClosure*) {
  auto* question = static_cast<Question*>(data);
  question->answer(false);
  delete question;
}

// Both dialog kinds start here: modal over the active window and destroyed with it. Only the Error
// level gets a 48-pixel error icon as the extra child.
AdwMessageDialog* new_dialog(GtkShell& shell, const fw::MessageDialog& spec) {
  GtkWidget* widget = adw_message_dialog_new(shell.active_window(), spec.title.c_str(), spec.text.c_str());
  auto* dialog = ADW_MESSAGE_DIALOG(widget);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  if (spec.level == fw::MessageLevel::Error) {
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-error-symbolic");
    gtk_image_set_pixel_size(GTK_IMAGE(icon), 48);
    gtk_widget_add_css_class(icon, "error");
    adw_message_dialog_set_extra_child(dialog, icon);
  }
  return dialog;
}

}  // namespace

std::optional<std::string> GtkShell::show_message(const fw::MessageDialog& spec) {
  if (application_ == nullptr) return "the application is not running";
  AdwMessageDialog* dialog = new_dialog(*this, spec);
  adw_message_dialog_add_response(dialog, "ok", ok_label());
  adw_message_dialog_set_default_response(dialog, "ok");
  // OK is both the default and the close response, so Escape or closing the dialog ends it the
  // same way as OK. Nothing is reported back.
  adw_message_dialog_set_close_response(dialog, "ok");
  gtk_window_present(GTK_WINDOW(dialog));
  return std::nullopt;
}

std::optional<std::string> GtkShell::ask(const fw::MessageDialog& spec, const std::string& accept,
                                         const std::string& decline, std::function<void(bool)> answered) {
  if (application_ == nullptr) return "the application is not running";
  AdwMessageDialog* dialog = new_dialog(*this, spec);
  adw_message_dialog_add_response(dialog, kDecline, decline.c_str());
  adw_message_dialog_add_response(dialog, kAccept, accept.c_str());
  adw_message_dialog_set_response_appearance(dialog, kAccept, ADW_RESPONSE_SUGGESTED);
  adw_message_dialog_set_default_response(dialog, kAccept);
  // Closing without a choice answers decline, while Enter picks the highlighted accept.
  adw_message_dialog_set_close_response(dialog, kDecline);
  // The heap Question lives as long as the handler and is freed by forget_question.
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new Question{std::move(answered)}, forget_question,
                        GConnectFlags(0));
  gtk_window_present(GTK_WINDOW(dialog));
  return std::nullopt;
}

bool GtkShell::set_menu_enabled(const std::vector<std::string>& path, bool enabled) {
  return menu_ != nullptr && enable_menu_item(*menu_, GTK_APPLICATION(application_), path, enabled);
}

}  // namespace lumaro::linux_shell
