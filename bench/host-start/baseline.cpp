// The smallest WebKitGTK program that shows the client: one window, one web view, the private
// scheme answered from the same embedded bytes by the same request handler and scheme glue as the
// host. No menu, no page scripts, no bridge, no navigation policy, no persistent data store. It is
// the yardstick for the host's start-up time and memory (bench/run-host-start.sh); like the host,
// it lets WebKitWebDriver take over its web view when started with --automation, because that is
// how the figures are read.

#include <cstring>
#include <memory>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "halvera/core/embedded_assets.hpp"
#include "halvera/core/request_handler.hpp"
#include "halvera/gtk/scheme_handler.hpp"

namespace {

struct baseline {
    std::unique_ptr<halvera::request_handler> handler;
    WebKitWebView* view = nullptr;
    GMainLoop* loop = nullptr;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<baseline*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

} // namespace

int main(int argc, char** argv) {
    const bool automated = argc > 1 && std::strcmp(argv[1], "--automation") == 0;
    if (!gtk_init_check()) return 1;

    baseline self;
    self.handler = std::make_unique<halvera::request_handler>(halvera::embedded_asset_table());
    self.loop = g_main_loop_new(nullptr, FALSE);

    WebKitWebContext* context = webkit_web_context_new();
    halvera::gtk::register_private_scheme(context, *self.handler);
    if (automated) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &self);
    }
    self.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                             "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));

    GtkWidget* window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(self.view));
    g_signal_connect_swapped(window, "destroy", G_CALLBACK(g_main_loop_quit), self.loop);
    g_signal_connect_swapped(self.view, "close", G_CALLBACK(gtk_window_destroy), window);
    webkit_web_view_load_uri(self.view, "halvera://app/");
    gtk_window_present(GTK_WINDOW(window));

    g_main_loop_run(self.loop);
    g_main_loop_unref(self.loop);
    g_object_unref(context);
    return 0;
}
