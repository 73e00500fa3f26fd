// A test helper for the window tests: a small window that offers one file for dragging, so that a
// real drag-and-drop between two X clients (driven by xdotool) can drop a file on the host window.
//
//   halvera-drag-file-source <file>
//
// Prints "ready <window title>" on standard output once the window is shown. It stays until it is
// ended or 60 seconds have passed: the drop target may read the data after the drag has ended.

#include <cstdio>

#include <gtk/gtk.h>

namespace {

constexpr const char* window_title = "Halvera drag source";

// The file as a GTK file manager offers it: a file list, which the toolkit serialises for X11
// (a URI list, and the document portal's transfer where a portal runs).
GdkContentProvider* on_prepare(GtkDragSource*, double, double, gpointer file) {
    GSList* files = g_slist_prepend(nullptr, file);
    GdkFileList* list = gdk_file_list_new_from_list(files);
    g_slist_free(files);
    GdkContentProvider* provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
    g_boxed_free(GDK_TYPE_FILE_LIST, list);
    return provider;
}

gboolean on_timeout(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

void on_mapped(GtkWidget*, gpointer) {
    std::printf("ready %s\n", window_title);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !gtk_init_check()) {
        std::fprintf(stderr, "usage: halvera-drag-file-source <file> (needs a display)\n");
        return 2;
    }
    GFile* file = g_file_new_for_commandline_arg(argv[1]);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);

    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), window_title);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 120);
    GtkWidget* label = gtk_label_new("drag me");
    gtk_window_set_child(GTK_WINDOW(window), label);

    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
    g_signal_connect(source, "prepare", G_CALLBACK(on_prepare), file);
    gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
    g_signal_connect(window, "map", G_CALLBACK(on_mapped), nullptr);
    g_signal_connect_swapped(window, "close-request", G_CALLBACK(g_main_loop_quit), loop);

    g_timeout_add_seconds(60, on_timeout, loop);
    gtk_window_present(GTK_WINDOW(window));
    g_main_loop_run(loop);
    g_object_unref(file);
    return 0;
}
