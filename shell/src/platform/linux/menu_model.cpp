/*
 * Builds the application's menubar from the framework's menu items and keeps it changeable
 * afterwards. build walks the items recursively. An item with an empty label ends the current
 * section, and an item with children becomes a submenu whose items are keyed under "parent/".
 * Every other item gets an app action named "menu-" plus its id, and an index entry recording its
 * section and position. Activating an action runs built-in behaviour for ids starting with
 * "system." and otherwise calls the menu_selected hook. relabel_menu_item and enable_menu_item
 * later find items through the index by path.
 */
#include <cstdio>
#include <map>

#include "platform/linux/internal.h"

namespace lumaro::linux_shell {

// Where each plain item sits, so its text can change later (menu models are
// immutable: the item is replaced in place).
struct MenuIndex {
  struct Entry {
    GMenu* section;
    int position;
    std::string action;
  };
  std::map<std::string, Entry> entries;  // "agent/pause" -> entry

  ~MenuIndex() {
    // Releases the reference on each section that build took when it recorded the entry.
    for (auto& [key, entry] : entries) g_object_unref(entry.section);
  }
};

namespace {

struct MenuBinding {
  GtkShell* shell;
  std::string id;
};

void run_system_item(GtkShell& shell, const std::string& id);

void on_activate(GSimpleAction*, GVariant*, gpointer data) {
  auto* binding = static_cast<MenuBinding*>(data);
  // rfind at position 0 is a prefix test: only ids that begin with "system." take this path.
  if (binding->id.rfind("system.", 0) == 0) {
    run_system_item(*binding->shell, binding->id);
    return;
  }
  auto& hooks = binding->shell->config().hooks;
  if (!hooks.menu_selected) return;
  if (auto error = hooks.menu_selected(binding->shell->app(), binding->id)) {
    std::fprintf(stderr, "Application menu action failed: %s\n", error->c_str());
  }
}

void free_binding(gpointer data, GClosure*) { delete static_cast<MenuBinding*>(data); }

// The focus may be a widget inside the webview, so the walk climbs through parents to the nearest
// webview; the result is null if there is none.
WebKitWebView* focused_webview(GtkShell& shell) {
  GtkWindow* window = shell.active_window();
  GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
  while (focus != nullptr && !WEBKIT_IS_WEB_VIEW(focus)) focus = gtk_widget_get_parent(focus);
  return focus ? WEBKIT_WEB_VIEW(focus) : nullptr;
}

void run_system_item(GtkShell& shell, const std::string& id) {
  static const std::map<std::string, const char*> kEditing = {
      {"system.undo", WEBKIT_EDITING_COMMAND_UNDO},   {"system.redo", WEBKIT_EDITING_COMMAND_REDO},
      {"system.cut", WEBKIT_EDITING_COMMAND_CUT},     {"system.copy", WEBKIT_EDITING_COMMAND_COPY},
      {"system.paste", WEBKIT_EDITING_COMMAND_PASTE}, {"system.select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
  };
  if (id == "system.quit") {
    g_application_quit(G_APPLICATION(shell.application()));
  } else if (auto editing = kEditing.find(id); editing != kEditing.end()) {
    // Editing commands go only to the focused webview; when none is focused they do nothing.
    if (WebKitWebView* view = focused_webview(shell)) webkit_web_view_execute_editing_command(view, editing->second);
  } else if (GtkWindow* window = shell.active_window()) {
    if (id == "system.minimize") gtk_window_minimize(window);
    if (id == "system.maximize")
      gtk_window_is_maximized(window) ? gtk_window_unmaximize(window) : gtk_window_maximize(window);
    if (id == "system.fullscreen")
      gtk_window_is_fullscreen(window) ? gtk_window_unfullscreen(window) : gtk_window_fullscreen(window);
    if (id == "system.close") gtk_window_close(window);
  }
}

GMenuItem* menu_item(const std::string& label, const std::string& action) {
  // Actions live in the application's action map, so the item refers to them with the "app."
  // prefix.
  return g_menu_item_new(label.c_str(), ("app." + action).c_str());
}

void add_action(GtkShell& shell, GtkApplication* application, const fw::MenuItem& item, const std::string& action) {
  GSimpleAction* simple = g_simple_action_new(action.c_str(), nullptr);
  g_simple_action_set_enabled(simple, item.enabled);
  g_signal_connect_data(simple, "activate", G_CALLBACK(on_activate), new MenuBinding{&shell, item.id}, free_binding,
                        GConnectFlags(0));
  g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(simple));
  g_object_unref(simple);
  if (!item.accelerator.empty()) {
    const char* accels[] = {item.accelerator.c_str(), nullptr};
    gtk_application_set_accels_for_action(application, ("app." + action).c_str(), accels);
  }
}

GMenu* build(GtkShell& shell, GtkApplication* application, const std::vector<fw::MenuItem>& items,
             const std::string& prefix, MenuIndex& index) {
  GMenu* menu = g_menu_new();
  GMenu* section = g_menu_new();
  // Appends the section only if it has items, then starts a fresh one, so leading or repeated
  // separators add no empty section.
  auto close_section = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0)
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    section = g_menu_new();
  };
  for (const auto& item : items) {
    if (item.label.empty()) {
      close_section();
    } else if (!item.children.empty()) {
      // For item "agent" with child "pause", the child's key becomes "agent/pause", while its
      // action name, "menu-pause", uses the id alone.
      GMenu* sub = build(shell, application, item.children, prefix + item.id + "/", index);
      g_menu_append_submenu(section, item.label.c_str(), G_MENU_MODEL(sub));
      g_object_unref(sub);
    } else {
      std::string action = "menu-" + item.id;
      add_action(shell, application, item, action);
      GMenuItem* entry = menu_item(item.label, action);
      // Read before the append, so it is the index where the new item lands, which relabelling
      // later replaces.
      int position = g_menu_model_get_n_items(G_MENU_MODEL(section));
      g_menu_append_item(section, entry);
      g_object_unref(entry);
      index.entries[prefix + item.id] = {G_MENU(g_object_ref(section)), position, action};
    }
  }
  close_section();
  g_object_unref(section);
  return menu;
}

}  // namespace

std::shared_ptr<MenuIndex> install_menu(GtkShell& shell, GtkApplication* application,
                                        const std::vector<fw::MenuItem>& items) {
  auto index = std::make_shared<MenuIndex>();
  // With no items, no menubar is set and the index stays empty, so later relabel and enable calls
  // return false.
  if (items.empty()) return index;
  GMenu* menubar = build(shell, application, items, "", *index);
  gtk_application_set_menubar(application, G_MENU_MODEL(menubar));
  g_object_unref(menubar);
  return index;
}

namespace {

const MenuIndex::Entry* find_entry(const MenuIndex& menu, const std::vector<std::string>& path) {
  std::string key;
  // Joins the path with slashes, so {"agent", "pause"} looks up "agent/pause", the key that build
  // recorded.
  for (const auto& part : path) key += (key.empty() ? "" : "/") + part;
  auto it = menu.entries.find(key);
  return it == menu.entries.end() ? nullptr : &it->second;
}

}  // namespace

bool relabel_menu_item(MenuIndex& menu, const std::vector<std::string>& path, const std::string& text) {
  const MenuIndex::Entry* found = find_entry(menu, path);
  if (found == nullptr) return false;
  GMenuItem* entry = menu_item(text, found->action);
  // Menu items cannot be edited once added, so the old item is removed and a new one with the same
  // action is inserted at its position. Its enabled state and accelerator belong to the action, so
  // they stay as they were.
  g_menu_remove(found->section, found->position);
  g_menu_insert_item(found->section, found->position, entry);
  g_object_unref(entry);
  return true;
}

bool enable_menu_item(MenuIndex& menu, GtkApplication* application, const std::vector<std::string>& path,
                      bool enabled) {
  const MenuIndex::Entry* found = find_entry(menu, path);
  if (found == nullptr) return false;
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application), found->action.c_str());
  // Returns false when the action is gone or is not a simple action.
  if (action == nullptr || !G_IS_SIMPLE_ACTION(action)) return false;
  g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
  return true;
}

}  // namespace lumaro::linux_shell
