#include <cstdio>

#include "platform/linux/internal.h"

namespace lumaro::linux_shell {
namespace {

struct MenuBinding {
  GtkShell* shell;
  std::string id;
};

void on_activate(GSimpleAction*, GVariant*, gpointer data) {
  auto* binding = static_cast<MenuBinding*>(data);
  auto& hooks = binding->shell->config().hooks;
  if (!hooks.menu_selected) return;
  if (auto error = hooks.menu_selected(binding->shell->app(), binding->id)) {
    std::fprintf(stderr, "Application menu action failed: %s\n", error->c_str());
  }
}

void free_binding(gpointer data, GClosure*) { delete static_cast<MenuBinding*>(data); }

GMenu* build(GtkShell& shell, GtkApplication* application, const std::vector<fw::MenuItem>& items) {
  GMenu* menu = g_menu_new();
  GMenu* section = g_menu_new();
  auto close_section = [&] {
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    section = g_menu_new();
  };
  for (const auto& item : items) {
    if (item.label.empty()) {
      close_section();
    } else if (!item.children.empty()) {
      GMenu* sub = build(shell, application, item.children);
      g_menu_append_submenu(section, item.label.c_str(), G_MENU_MODEL(sub));
      g_object_unref(sub);
    } else {
      std::string action = "menu-" + item.id;
      GSimpleAction* simple = g_simple_action_new(action.c_str(), nullptr);
      g_simple_action_set_enabled(simple, item.enabled);
      g_signal_connect_data(simple, "activate", G_CALLBACK(on_activate), new MenuBinding{&shell, item.id}, free_binding,
                            GConnectFlags(0));
      g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(simple));
      g_object_unref(simple);
      std::string detailed = "app." + action;
      g_menu_append(section, item.label.c_str(), detailed.c_str());
      if (!item.accelerator.empty()) {
        const char* accels[] = {item.accelerator.c_str(), nullptr};
        gtk_application_set_accels_for_action(application, detailed.c_str(), accels);
      }
    }
  }
  close_section();
  g_object_unref(section);
  return menu;
}

}  // namespace

void install_menu(GtkShell& shell, GtkApplication* application, const std::vector<fw::MenuItem>& items) {
  if (items.empty()) return;
  GMenu* menubar = build(shell, application, items);
  gtk_application_set_menubar(application, G_MENU_MODEL(menubar));
  g_object_unref(menubar);
}

}  // namespace lumaro::linux_shell
