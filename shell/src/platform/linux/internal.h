/*
 * Private header for the Linux shell's source files: it includes the GTK, libadwaita and WebKitGTK
 * headers that gtk_shell.h only forward-declares, and it declares the free functions that those
 * files define.
 */
#pragma once

#include <adwaita.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "platform/linux/gtk_shell.h"

namespace lumaro::linux_shell {

// Pieces of the shell kept in their own files.
void install_app_scheme(GtkShell& shell, WebKitWebContext* context, const std::string& scheme);
void install_scheme(GtkShell& shell, WebKitWebContext* context, const std::string& scheme, fw::SchemeHandler handler);
// Returns a new content manager wired to the command bridge; every message it receives is
// attributed to this webview and window.
WebKitUserContentManager* create_bridge(GtkShell& shell, const std::string& webview, const std::string& window);
std::shared_ptr<MenuIndex> install_menu(GtkShell& shell, GtkApplication* application,
                                        const std::vector<fw::MenuItem>& items);
bool relabel_menu_item(MenuIndex& menu, const std::vector<std::string>& path, const std::string& text);
bool enable_menu_item(MenuIndex& menu, GtkApplication* application, const std::vector<std::string>& path, bool enabled);
void install_automation(GtkShell& shell, WebKitWebContext* context);
void guard_main_view(GtkShell& shell, WebKitWebView* view, const std::string& label);

std::string origin_of(const std::string& uri);

}  // namespace lumaro::linux_shell
