/*
 * Builds the menu bar, routes menu selections and exposes the command that relabels the Agent
 * menu's pause item. Selections listed as web actions become one menu-action event carrying the
 * id, for the page to handle. "updates" starts the update check only when an updater service is in
 * state, and any other id is left to the shell. set_agent_paused is offered to the page as a
 * command run on the main thread.
 */
#include "app/menu.h"

#include <array>

#include "app/updates.h"
#include "framework/updater/updater.h"

namespace lumaro::menu {
namespace {

// Ids whose handling belongs to the page; each must match an item id used in build.
constexpr std::array<const char*, 5> kWebActions = {"about", "pause", "search", "settings", "new-side-chat"};

// A leaf item that is enabled by default, with no accelerator and no children.
fw::MenuItem item(std::string id, std::string label, std::string accelerator = {}, bool enabled = true) {
  return {std::move(id), std::move(label), std::move(accelerator), enabled, {}};
}

// A default item with empty id and label serves as the separator entry.
fw::MenuItem separator() { return {}; }

fw::MenuItem submenu(std::string id, std::string label, std::vector<fw::MenuItem> children) {
  return {std::move(id), std::move(label), {}, true, std::move(children)};
}

}  // namespace

// The app is unused. The updater flag only decides whether "updates" is enabled; the item is shown
// either way.
std::vector<fw::MenuItem> build(fw::App&, bool updater) {
  return {
      submenu(
          "application", "Lumaro",
          {item("about", "About Lumaro"), item("updates", "Check for Updates…", {}, updater), separator(),
           item("settings", "Settings…", "<Control>comma"), separator(), item("system.quit", "Quit", "<Control>q")}),
      submenu("agent", "Agent",
              {item("pause", "Pause Agent"), separator(), item("new-side-chat", "New Side Chat", "<Control>n"),
               item("search", "Search", "<Control>k")}),
      submenu("edit", "Edit",
              {item("system.undo", "Undo", "<Control>z"), item("system.redo", "Redo", "<Shift><Control>z"), separator(),
               item("system.cut", "Cut", "<Control>x"), item("system.copy", "Copy", "<Control>c"),
               item("system.paste", "Paste", "<Control>v"), item("system.select-all", "Select All", "<Control>a")}),
      submenu("window", "Window",
              {item("system.minimize", "Minimize"), item("system.maximize", "Maximize"),
               item("system.fullscreen", "Fullscreen", "F11"), separator(),
               item("system.close", "Close Window", "<Control>w")}),
  };
}

// Always returns nullopt, so no selection reports an error from here.
std::optional<std::string> dispatch(fw::App& app, const std::string& id) {
  for (const char* action : kWebActions) {
    if (id == action) {
      app.events().emit(kMenuAction, {{"action", id}});
      return std::nullopt;
    }
  }
  // "updates" starts the update check where the build carries an updater;
  // anything else reaching here is the system's own and needs nothing.
  if (id == "updates" && app.state().has<fw::updater::Service>()) updates::check(app);
  return std::nullopt;
}

std::optional<std::string> set_agent_paused(fw::App& app, bool paused) {
  // The item is addressed by submenu id and item id, {"agent", "pause"}; a false result from the
  // desktop becomes the unavailable-menu text.
  if (!app.desktop().set_menu_label({"agent", "pause"}, paused ? "Resume Agent" : "Pause Agent")) {
    return std::string(kAgentMenuUnavailable);
  }
  return std::nullopt;
}

std::vector<fw::CommandSpec> commands() {
  // Runs on the main thread, where the menu lives. A missing or non-boolean "paused" makes the
  // argument reader throw; a relabel failure becomes a CommandError, and success returns JSON
  // null.
  return {{"set_agent_paused", fw::Runs::MainThread, fw::returning([](fw::CommandContext& ctx) -> fw::json {
             bool paused = ctx.args.boolean("paused");
             if (auto error = set_agent_paused(ctx.app, paused)) throw fw::CommandError(*error);
             return nullptr;
           })}};
}

}  // namespace lumaro::menu
