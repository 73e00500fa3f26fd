#pragma once

// The native facilities behind the core's service interfaces: open panels, message boxes and the
// system's default handler for addresses. All of them run on the UI thread and attach their
// panels to the application window once it exists.

#include <gtk/gtk.h>

#include "halvera/core/services.hpp"

namespace halvera::gtk {

// Where the panels attach: the window, once it exists.
class window_slot {
public:
    void set(GtkWindow* window) noexcept { m_window = window; }
    [[nodiscard]] GtkWindow* get() const noexcept { return m_window; }

private:
    GtkWindow* m_window = nullptr;
};

// GTK's file chooser for one file or one folder: no title, no filter, no starting folder. The
// panel is modal to the window, but the UI thread keeps running while it is open.
class file_chooser_picker final : public picker {
public:
    explicit file_chooser_picker(const window_slot& parent) : m_parent(parent) {}
    void pick(pick_kind kind, std::function<void(std::optional<picked_item>)> done) override;

private:
    const window_slot& m_parent;
};

class gtk_message_dialogs final : public message_dialogs {
public:
    explicit gtk_message_dialogs(const window_slot& parent) : m_parent(parent) {}
    void show_message(std::string text, std::function<void()> done) override;
    void ask_confirmation(std::string text, std::function<void(bool confirmed)> done) override;

private:
    const window_slot& m_parent;
};

class default_handler_opener final : public external_opener {
public:
    explicit default_handler_opener(const window_slot& parent) : m_parent(parent) {}
    [[nodiscard]] result<void> open(std::string_view address) override;

private:
    const window_slot& m_parent;
};

} // namespace halvera::gtk
