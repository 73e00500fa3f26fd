/*
 * Lets the user choose one file or folder in the native chooser and passes the result to a
 * callback. pick() stores the chooser and the callback in one pending_pick and returns while the
 * panel is open. on_response() takes that object back, reads the choice, destroys the panel and
 * calls the callback, with an empty optional unless a choice was accepted and read.
 */
#include <memory>
#include <utility>

#include "halvera/gtk/callback_guard.hpp"
#include "halvera/gtk/native_services.hpp"
#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {
namespace {

// The chooser is no widget: nothing else keeps it while its panel is open.
struct pending_pick {
    ref_ptr<GtkFileChooserNative> chooser;
    std::function<void(std::optional<picked_item>)> done;
};

std::optional<picked_item> chosen_item(GtkFileChooser* chooser) {
    const ref_ptr<GFile> file = adopt(gtk_file_chooser_get_file(chooser));
    if (!file) return std::nullopt;
    std::optional<picked_item> item;
    // The path is null for a file with no local path, such as one on some remote mounts; its URI
    // is reported instead.
    if (char* path = g_file_get_path(file.get())) {
        item = picked_item{picked_item::location::local_path, path};
        g_free(path);
    } else if (char* uri = g_file_get_uri(file.get())) {
        item = picked_item{picked_item::location::address, uri};
        g_free(uri);
    }
    return item;
}

void on_response(GtkNativeDialog* dialog, int response, gpointer data) {
    const std::unique_ptr<pending_pick> pick(static_cast<pending_pick*>(data));
    // Read before the panel goes; a pick that cannot be read answers as a cancel.
    std::optional<picked_item> item;
    guarded("reading the chosen file", [&] {
        if (response == GTK_RESPONSE_ACCEPT) item = chosen_item(GTK_FILE_CHOOSER(dialog));
    });
    gtk_native_dialog_destroy(dialog);
    guarded("answering a file chooser", [&] { pick->done(std::move(item)); });
}

} // namespace

void file_chooser_picker::pick(pick_kind kind, std::function<void(std::optional<picked_item>)> done) {
    const GtkFileChooserAction action =
        kind == pick_kind::folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    auto pending = std::make_unique<pending_pick>();
    pending->chooser = adopt(gtk_file_chooser_native_new(nullptr, m_parent.get(), action, nullptr, nullptr));
    pending->done = std::move(done);
    GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(pending->chooser.get());
    gtk_native_dialog_set_modal(dialog, TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), FALSE);
    // The handler now owns the pending_pick. The raw dialog pointer stays valid below because that
    // object still holds the chooser's reference.
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.release());
    gtk_native_dialog_show(dialog);
}

} // namespace halvera::gtk
