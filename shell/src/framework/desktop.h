#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fw {

enum class WindowAction { StartDragging, ToggleMaximize, Minimize, Close };
enum class ColorScheme { Light, Dark, System };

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
  // Hands an address to the desktop's default handler for its scheme, without waiting.
  virtual std::optional<std::string> open_uri(const std::string& uri) = 0;
};

}  // namespace fw
