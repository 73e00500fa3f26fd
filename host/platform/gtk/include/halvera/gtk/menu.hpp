#pragma once

// The platform's standard menu for a single-window application: the application menu (About,
// Quit), Edit (Undo, Redo, Cut, Copy, Paste, Select All, wired to the web view's editing
// commands, with their usual shortcuts), View (Full Screen) and Window (Minimise, Close Window).

#include <string_view>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace halvera::gtk {

struct about_details {
    std::string_view product_name;
    std::string_view version;
};

// The menu bar and the application's actions and shortcuts; call from the "startup" signal.
void install_application_menu(GtkApplication* app, const about_details& about);

// The window's Edit and View actions, acting on its web view.
void install_window_actions(GtkApplicationWindow* window, WebKitWebView* view);

} // namespace halvera::gtk
