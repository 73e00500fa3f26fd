/*
 * Turns menu choices and key presses into named GIO actions and supplies what those actions do.
 * install_application_menu() builds the menu bar, the "app." actions and the shortcuts once on the
 * application, while install_window_actions() puts the "win." actions on one window and ties them
 * to its web view. The two halves meet only through action names: a "win." item or shortcut works
 * when the active window carries an action of that name, so a rename must be made on both sides.
 * Callback data travels as raw pointers, whose lifetime is tied to the application, the window or
 * the view.
 */
#include "halvera/gtk/menu.hpp"

#include <array>
#include <string>

#include "halvera/gtk/callback_guard.hpp"
#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {
namespace {

// Own copies of the two strings, so the About action does not depend on how long the caller's
// about_details lives.
struct about_state {
    std::string product_name;
    std::string version;
};

void on_about(GSimpleAction*, GVariant*, gpointer data) {
    auto* about = static_cast<about_state*>(data);
    guarded("showing the About panel", [&] {
        GtkApplication* app = GTK_APPLICATION(g_application_get_default());
        // The parent is null when no window is active; the dialog then opens without one.
        GtkWindow* parent = app ? gtk_application_get_active_window(app) : nullptr;
        // Property names and values alternate up to the closing nullptr. The temporary title
        // string lives until the call returns, which is long enough because the dialog copies its
        // properties.
        gtk_show_about_dialog(parent, "program-name", about->product_name.c_str(), "version", about->version.c_str(),
                              "title", ("About " + about->product_name).c_str(), nullptr);
    });
}

void on_quit(GSimpleAction*, GVariant*, gpointer data) { g_application_quit(G_APPLICATION(data)); }

// Both pointers refer to string literals, so they stay valid for the whole run and can be attached
// to an action without a copy.
struct editing_action {
    const char* name;
    const char* command;
};

constexpr std::array<editing_action, 6> editing_actions = {{
    {"undo", WEBKIT_EDITING_COMMAND_UNDO},
    {"redo", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", WEBKIT_EDITING_COMMAND_CUT},
    {"copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", WEBKIT_EDITING_COMMAND_PASTE},
    {"select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL},
}};

// One handler serves all the editing actions: the command to run is read back from the action that
// fired, where install_window_actions() stored it.
void on_editing_action(GSimpleAction* action, GVariant*, gpointer data) {
    const char* command = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "halvera-editing-command"));
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(data), command);
}

void on_toggle_full_screen(GSimpleAction* action, GVariant*, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    // The window is asked, not the action's own state, so the toggle goes the right way even after
    // the window manager has changed the mode by itself.
    const bool full_screen = !gtk_window_is_fullscreen(window);
    if (full_screen) {
        gtk_window_fullscreen(window);
    } else {
        gtk_window_unfullscreen(window);
    }
    // The state becomes what was just asked for, as the window may change only later. It must stay
    // a boolean, the type the action was created with.
    g_simple_action_set_state(action, g_variant_new_boolean(full_screen));
}

// The menu copies label and action name, so the pointers need to last only for this call; the
// About label relies on that.
ref_ptr<GMenu> section(std::initializer_list<std::pair<const char*, const char*>> items) {
    ref_ptr<GMenu> menu = adopt(g_menu_new());
    for (const auto& [label, action] : items) g_menu_append(menu.get(), label, action);
    return menu;
}

void append_submenu(GMenu* bar, const char* label, std::initializer_list<ref_ptr<GMenu>> sections) {
    const ref_ptr<GMenu> menu = adopt(g_menu_new());
    // Sections without a heading are set apart by separators. The parent menu takes its own
    // references, so the local ones may go at the end.
    for (const ref_ptr<GMenu>& part : sections) g_menu_append_section(menu.get(), nullptr, G_MENU_MODEL(part.get()));
    g_menu_append_submenu(bar, label, G_MENU_MODEL(menu.get()));
}

} // namespace

void install_application_menu(GtkApplication* app, const about_details& about) {
    // Lives as long as the application: the About action reads it whenever it is chosen.
    auto* state = new about_state{std::string(about.product_name), std::string(about.version)};
    g_object_set_data_full(G_OBJECT(app), "halvera-about", state,
                           [](gpointer p) { delete static_cast<about_state*>(p); });

    const GActionEntry entries[] = {
        {"about", on_about, nullptr, nullptr, nullptr, {}},
    };
    g_action_map_add_action_entries(G_ACTION_MAP(app), entries, G_N_ELEMENTS(entries), state);
    // Made apart from the entries above because those hand their callbacks the about state,
    // whereas on_quit() needs the application.
    const ref_ptr<GSimpleAction> quit = adopt(g_simple_action_new("quit", nullptr));
    g_signal_connect(quit.get(), "activate", G_CALLBACK(on_quit), app);
    g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(quit.get()));

    const std::string about_label = "About " + state->product_name;
    const ref_ptr<GMenu> menu_bar = adopt(g_menu_new());
    GMenu* bar = menu_bar.get();
    append_submenu(bar, state->product_name.c_str(),
                   {section({{about_label.c_str(), "app.about"}}), section({{"Quit", "app.quit"}})});
    append_submenu(bar, "Edit",
                   {section({{"Undo", "win.undo"}, {"Redo", "win.redo"}}),
                    section({{"Cut", "win.cut"}, {"Copy", "win.copy"}, {"Paste", "win.paste"}}),
                    section({{"Select All", "win.select-all"}})});
    append_submenu(bar, "View", {section({{"Full Screen", "win.full-screen"}})});
    // The "window." actions come with GtkWindow itself, so nothing here installs them.
    append_submenu(bar, "Window", {section({{"Minimise", "window.minimize"}, {"Close Window", "window.close"}})});
    gtk_application_set_menubar(app, G_MENU_MODEL(bar));

    // Each key list ends at a null pointer, so three slots hold at most two shortcuts: redo uses
    // two and the third stays null. A third shortcut needs a larger array.
    const struct {
        const char* action;
        std::array<const char*, 3> keys;
    } shortcuts[] = {
        {"app.quit", {"<Control>q", nullptr, nullptr}},
        {"win.undo", {"<Control>z", nullptr, nullptr}},
        {"win.redo", {"<Control><Shift>z", "<Control>y", nullptr}},
        {"win.cut", {"<Control>x", nullptr, nullptr}},
        {"win.copy", {"<Control>c", nullptr, nullptr}},
        {"win.paste", {"<Control>v", nullptr, nullptr}},
        {"win.select-all", {"<Control>a", nullptr, nullptr}},
        {"win.full-screen", {"F11", nullptr, nullptr}},
        {"window.close", {"<Control>w", nullptr, nullptr}},
    };
    for (const auto& shortcut : shortcuts)
        gtk_application_set_accels_for_action(app, shortcut.action, shortcut.keys.data());
}

void install_window_actions(GtkApplicationWindow* window, WebKitWebView* view) {
    for (const editing_action& entry : editing_actions) {
        const ref_ptr<GSimpleAction> action = adopt(g_simple_action_new(entry.name, nullptr));
        g_object_set_data(G_OBJECT(action.get()), "halvera-editing-command", const_cast<char*>(entry.command));
        // Connecting through the view drops the handler when the view goes away, so a late
        // activation cannot reach a dead view. The default flag keeps the view as the last
        // argument, where on_editing_action() expects it.
        g_signal_connect_object(action.get(), "activate", G_CALLBACK(on_editing_action), view, G_CONNECT_DEFAULT);
        g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(action.get()));
    }
    const ref_ptr<GSimpleAction> full_screen =
        adopt(g_simple_action_new_stateful("full-screen", nullptr, g_variant_new_boolean(FALSE)));
    g_signal_connect_object(full_screen.get(), "activate", G_CALLBACK(on_toggle_full_screen), window,
                            G_CONNECT_DEFAULT);
    g_action_map_add_action(G_ACTION_MAP(window), G_ACTION(full_screen.get()));
}

} // namespace halvera::gtk
