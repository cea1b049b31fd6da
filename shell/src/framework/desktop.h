#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fw {

enum class WindowAction { StartDragging, ToggleMaximize, Minimize, Close };
enum class ColorScheme { Light, Dark, System };

struct ViewRect {
  double x = 0, y = 0, width = 0, height = 0;
};

enum class MessageLevel { Info, Error };

// A native message dialog: a title, a message and a level (an error is shown
// in the error style).
struct MessageDialog {
  std::string title;
  std::string text;
  MessageLevel level = MessageLevel::Info;
};

// A webview placed over a window's main webview, in its coordinates.
struct ChildWebview {
  std::string label;
  std::string window;
  std::string uri;                   // loaded at once
  std::vector<std::string> allowed;  // the only addresses it may navigate to
};

// What commands may ask of the desktop: windows, the menu bar, the user's
// default applications. Implemented by the platform layer; every call runs on
// the main thread. Failures come back as the text the caller reports.
class Desktop {
 public:
  virtual ~Desktop() = default;

  virtual std::optional<std::string> window_action(const std::string& window, WindowAction action) = 0;
  // Sets the color scheme and reports whether the effective appearance is dark.
  virtual bool set_color_scheme(const std::string& window, ColorScheme scheme, std::string& error) = 0;
  // Changes the text of a plain item reached through the submenu identifiers;
  // false when there is no such item.
  virtual bool set_menu_label(const std::vector<std::string>& path, const std::string& text) = 0;
  // Enables or disables a plain item reached through the submenu
  // identifiers; false when there is no such item.
  virtual bool set_menu_enabled(const std::vector<std::string>&, bool) { return false; }
  // Hands an address to the desktop's default handler for its scheme, without waiting.
  virtual std::optional<std::string> open_uri(const std::string& uri) = 0;

  // Child webviews over a window's main webview. Failures are the error text.
  virtual std::optional<std::string> create_child_webview(const ChildWebview&) { return "not supported"; }
  // Hides the webview when there is no rectangle, else places and shows it.
  virtual std::optional<std::string> place_child_webview(const std::string&, const std::optional<ViewRect>&) {
    return "not supported";
  }
  virtual std::optional<std::string> close_child_webview(const std::string&) { return "not supported"; }
  // The label of the window holding a webview; nothing when there is no such webview.
  virtual std::optional<std::string> webview_window(const std::string&) { return std::nullopt; }
  // Shows a system notification; clicking it emits the notification action
  // event with `extra` and brings the main window forward.
  virtual std::optional<std::string> notify(const std::string&, const std::string&, const std::string&) {
    return "not supported";
  }

  // A message dialog with the standard OK button, over the main window where
  // there is one. Returns once it is shown.
  virtual std::optional<std::string> show_message(const MessageDialog&) { return "not supported"; }
  // A question with an accept and a decline button. Returns once it is shown;
  // `answered` is called once, on the main thread: true for the accept
  // button, false for the decline button or when the dialog goes otherwise.
  virtual std::optional<std::string> ask(const MessageDialog&, const std::string&, const std::string&,
                                         std::function<void(bool)>) {
    return "not supported";
  }

  // The logical size of the area child webviews are placed in.
  virtual std::optional<std::string> content_size(const std::string&, double&, double&) { return "not supported"; }
};

}  // namespace fw
