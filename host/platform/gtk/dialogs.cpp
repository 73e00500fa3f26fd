/*
 * Shows modal GTK message boxes and passes the user's answer to a callback. Both public methods go
 * through show(), which returns while the box is still open. on_response() later destroys the box
 * and calls the callback; for a plain message that answer is dropped.
 */
#include <memory>
#include <utility>

#include "halvera/gtk/callback_guard.hpp"
#include "halvera/gtk/native_services.hpp"

namespace halvera::gtk {
namespace {

struct pending_answer {
    std::function<void(bool)> done;
};

void on_response(GtkDialog* dialog, int response, gpointer data) {
    const std::unique_ptr<pending_answer> pending(static_cast<pending_answer*>(data));
    gtk_window_destroy(GTK_WINDOW(dialog));
    // Cancel, Escape and closing the box give other response codes, so they count as false.
    guarded("answering a message box", [&] { pending->done(response == GTK_RESPONSE_OK); });
}

// The text is the page's, shown as plain text: no markup is interpreted.
void show(GtkWindow* parent, GtkButtonsType buttons, const std::string& text, std::function<void(bool)> done) {
    // The text is an argument to "%s": used as the format itself, a "100%" in it would be parsed
    // as a conversion.
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        buttons == GTK_BUTTONS_OK ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION, buttons, "%s", text.c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new pending_answer{std::move(done)});
    gtk_window_present(GTK_WINDOW(dialog));
}

} // namespace

void gtk_message_dialogs::show_message(std::string text, std::function<void()> done) {
    show(m_parent.get(), GTK_BUTTONS_OK, text, [done = std::move(done)](bool) { done(); });
}

void gtk_message_dialogs::ask_confirmation(std::string text, std::function<void(bool confirmed)> done) {
    show(m_parent.get(), GTK_BUTTONS_OK_CANCEL, text, std::move(done));
}

} // namespace halvera::gtk
