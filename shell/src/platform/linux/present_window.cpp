/*
 * Finds the application window whose widget name equals the label and brings it forward, unhidden
 * and unminimised; false when there is no application yet or no window has that name.
 */
#include "platform/linux/internal.h"

namespace lumaro::linux_shell {

// Windows carry their label as the widget name.
bool GtkShell::present_window(const std::string& label) {
  if (application_ == nullptr) return false;
  for (GList* item = gtk_application_get_windows(GTK_APPLICATION(application_)); item != nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (label != gtk_widget_get_name(GTK_WIDGET(window))) continue;
    gtk_widget_set_visible(GTK_WIDGET(window), TRUE);
    gtk_window_unminimize(window);
    gtk_window_present(window);
    // The first window with a matching name is the one shown; the search stops there.
    return true;
  }
  return false;
}

}  // namespace lumaro::linux_shell
