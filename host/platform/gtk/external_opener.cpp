#include <string>

#include "halvera/gtk/native_services.hpp"
#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {
namespace {

void on_launched(GObject*, GAsyncResult* outcome, gpointer) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(outcome, &error)) {
        // No handler for the address; the page has nothing it could do about it. The address
        // itself stays out of the log: it may carry what the user wrote.
        g_printerr("halvera-one: could not open an address externally: %s\n", error->message);
        g_error_free(error);
    }
}

} // namespace

// The address has passed the core's filter. Launching is asynchronous: the system may take a
// while to start a browser, and the page's click has already been answered.
result<void> default_handler_opener::open(std::string_view address) {
    const std::string uri(address);
    if (!g_uri_is_valid(uri.c_str(), G_URI_FLAGS_NONE, nullptr)) return fail("not a valid address: " + uri);
    ref_ptr<GAppLaunchContext> context;
    if (GtkWindow* window = m_parent.get()) {
        context =
            adopt(G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(window)))));
    }
    g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), nullptr, on_launched, nullptr);
    return {};
}

} // namespace halvera::gtk
