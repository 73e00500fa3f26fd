#pragma once

// The desktop application on GTK: one window whose whole content is the web view showing the
// client from the private origin. The start-up steps are separate calls so that main() can make
// them in the fixed order; each translates the core's description into GTK and WebKit and
// nothing more.

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "halvera/core/application.hpp"
#include "halvera/core/command_bridge.hpp"
#include "halvera/core/request_handler.hpp"
#include "halvera/result.hpp"
#include "halvera/gtk/native_services.hpp"
#include "halvera/gtk/page_scripts.hpp"
#include "halvera/gtk/ref_ptr.hpp"
#include "halvera/gtk/rendering.hpp"
#include "halvera/gtk/secret_store.hpp"
#include "halvera/gtk/web_context.hpp"

namespace halvera::gtk {

// Whether WebKitWebDriver started this process (it passes --automation). Only then may an
// automation session control the web view.
enum class automation { off, allowed };

struct launch_options {
    automation automation_mode = automation::off;
    website_data_folders data_folders = default_website_data_folders();
    std::string chat_service_certificate = chat_service_certificate_path();
};

// The process takes no arguments of its own; the one it understands is the driver's.
[[nodiscard]] launch_options parse_launch_arguments(int argc, char** argv);

class application {
public:
    // The platform application with its standard menu. Fails when no display can be opened,
    // before the toolkit would end the process itself.
    [[nodiscard]] static result<std::unique_ptr<application>> create(launch_options options);
    ~application();
    application(const application&) = delete;
    application& operator=(const application&) = delete;

    // The system's default handler for addresses and the link interceptor that uses it.
    void register_external_opener();
    // File and folder choosers, message boxes for alert and confirm.
    void register_native_dialogs();
    // The command bridge with the six commands, and its page-side scripts.
    void register_command_handler();

    // Builds the window from the description and runs the event loop until the user quits.
    [[nodiscard]] result<void> run(const application_description& description);

private:
    explicit application(launch_options options);

    void build_window();
    [[nodiscard]] std::string page_origin() const;

    static void on_startup(GApplication*, gpointer self);
    static void on_activate(GApplication*, gpointer self);
    static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                      gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static void on_close_requested(WebKitWebView*, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);

    launch_options m_options;
    graphics m_graphics = graphics::gpu;
    ref_ptr<GtkApplication> m_app;
    window_slot m_window_slot;

    // Services, in registration order.
    std::unique_ptr<default_handler_opener> m_opener;
    std::unique_ptr<file_chooser_picker> m_picker;
    std::unique_ptr<gtk_message_dialogs> m_dialogs;
    std::unique_ptr<libsecret_store> m_secrets;
    std::unique_ptr<stderr_sink> m_errors;
    std::unique_ptr<command_bridge> m_bridge;
    std::vector<page_script> m_scripts;

    const application_description* m_description = nullptr;
    std::unique_ptr<request_handler> m_handler;
    ref_ptr<WebKitWebContext> m_context;
    ref_ptr<WebKitNetworkSession> m_session;
    std::unique_ptr<chat_service_trust> m_trust;
    // Borrowed: the window belongs to the application's list of windows, the view to the window.
    WebKitWebView* m_view = nullptr;
    GtkWindow* m_window = nullptr;
    gint64 m_last_web_process_end = 0; // monotonic microseconds
};

} // namespace halvera::gtk
