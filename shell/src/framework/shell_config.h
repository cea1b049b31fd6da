#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/capability.h"
#include "framework/command.h"
#include "framework/scheme.h"

namespace fw {

struct Rgb {
  std::uint8_t r = 255, g = 255, b = 255;
};

struct WindowConfig {
  std::string label;
  std::string webview_label;
  std::string title;
  int width = 800, height = 600;
  int min_width = 0, min_height = 0;
  std::string url;
  Rgb background;
  bool overlay_title_bar = false;
  int controls_x = 0, controls_y = 0;
  bool developer_tools = false;            // the webview inspector
  std::vector<std::string> frame_origins;  // origins besides the app's that frames of the page may show
};

struct MenuItem {
  std::string id;           // action identifier; empty for a submenu or separator
  std::string label;        // empty for a separator
  std::string accelerator;  // GTK accelerator syntax, e.g. "<Control>comma"
  bool enabled = true;
  std::vector<MenuItem> children;
};

struct WindowEvent {
  enum class Kind { ThemeChanged, Destroyed } kind;
  std::string window;
  bool dark = false;
};

struct RunEvent {
  enum class Kind { Opened } kind;
  std::vector<std::string> urls;
};

struct Hooks {
  std::function<std::vector<MenuItem>(App&)> menu_builder;
  std::function<std::optional<std::string>(App&, const std::string&)> menu_selected;  // an error text or nothing
  std::function<void(App&, const WindowEvent&)> window_event;
  std::function<void(App&, const RunEvent&)> run_event;
  // A webview left a document for a new one (reload, navigation); called on
  // the main thread with the document that is gone.
  std::function<void(App&, const PageRef&)> page_left;
  // The page of a child webview left an Escape key press unhandled; called
  // on the main thread with the child webview's label.
  std::function<void(App&, const std::string&)> child_escape;
};

// Everything the shell needs to build the application.
struct ShellConfig {
  AppInfo info;
  WindowConfig window;
  std::string app_scheme;  // the private scheme of the application's own origin
  std::span<const std::uint8_t> assets;
  std::string content_policy;
  std::vector<CommandSpec> commands;
  std::vector<Capability> capabilities;
  std::map<std::string, SchemeHandler> schemes;
  Hooks hooks;
  std::function<void(App&)> setup;  // registers state, runs before the window is built
};

}  // namespace fw
