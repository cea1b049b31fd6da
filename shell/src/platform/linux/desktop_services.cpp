/*
 * Carries out GtkShell's window, appearance, menu and link requests through GTK, libadwaita and
 * GIO. A request that names a window first looks up its label and reports "window not found" when
 * it is absent. Window actions answer with an error text or nothing. The colour scheme answers
 * through a bool and an out-parameter, and menu changes answer whether an installed menu took
 * them.
 */
#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

// Starts a window move following the pointer, with its primary button down.
std::optional<std::string> start_dragging(GtkWindow* window) {
  // A move needs a toplevel surface and a pointer device; without either, the failure goes back as
  // text and no move starts.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (surface == nullptr || pointer == nullptr || !GDK_IS_TOPLEVEL(surface)) return "The window cannot be dragged.";
  double x = 0, y = 0;
  // The pointer's position within the surface anchors the move, so the window follows from the
  // point where it was grabbed.
  gdk_surface_get_device_position(surface, pointer, &x, &y, nullptr);
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), pointer, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> GtkShell::window_action(const std::string& label, fw::WindowAction action) {
  GtkWindow* target = window(label);
  if (target == nullptr) return "window not found";
  switch (action) {
    case fw::WindowAction::StartDragging:
      return start_dragging(target);
    case fw::WindowAction::ToggleMaximize:
      // The window's current state decides: a maximized window is restored, and any other window
      // is maximized.
      gtk_window_is_maximized(target) ? gtk_window_unmaximize(target) : gtk_window_maximize(target);
      break;
    case fw::WindowAction::Minimize:
      gtk_window_minimize(target);
      break;
    case fw::WindowAction::Close:
      gtk_window_close(target);
      break;
  }
  return std::nullopt;
}

// The label is only checked for existence, because the scheme applies to the whole application.
// The result says whether the appearance is now dark: System on a dark desktop returns true. The
// error is left untouched in that case.
bool GtkShell::set_color_scheme(const std::string& label, fw::ColorScheme scheme, std::string& error) {
  if (window(label) == nullptr) {
    error = "window not found";
    return false;
  }
  // libadwaita keeps one scheme for the application; WebKit follows it for
  // the pages' prefers-color-scheme.
  AdwStyleManager* style = adw_style_manager_get_default();
  switch (scheme) {
    case fw::ColorScheme::Light:
      adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_FORCE_LIGHT);
      break;
    case fw::ColorScheme::Dark:
      adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_FORCE_DARK);
      break;
    case fw::ColorScheme::System:
      adw_style_manager_set_color_scheme(style, ADW_COLOR_SCHEME_DEFAULT);
      break;
  }
  return adw_style_manager_get_dark(style) != FALSE;
}

bool GtkShell::set_menu_label(const std::vector<std::string>& path, const std::string& text) {
  // False when no menu was installed, whatever the path.
  return menu_ != nullptr && relabel_menu_item(*menu_, path, text);
}

std::optional<std::string> GtkShell::open_uri(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::nullopt;
  // GIO may fail without an error object, so a fixed text stands in for its message.
  std::string text = error ? error->message : "no application handles this address";
  g_clear_error(&error);
  return text;
}

}  // namespace lumaro::linux_shell
