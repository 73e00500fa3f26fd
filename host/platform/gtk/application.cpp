#include "halvera/gtk/application.hpp"

#include <cstdio>
#include <string_view>

#include "halvera/private_origin.hpp"
#include "halvera/gtk/callback_guard.hpp"
#include "halvera/gtk/menu.hpp"
#include "halvera/gtk/scheme_handler.hpp"

namespace halvera::gtk {
namespace {

constexpr std::string_view automation_argument = "--automation";

GdkRGBA to_gdk(const rgba& colour) {
    return GdkRGBA{colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f, colour.alpha / 255.0f};
}

// The window's own background, seen before the web view paints and around it while resizing.
void paint_window_background(GtkWindow* window, const rgba& colour) {
    const ref_ptr<GtkCssProvider> provider = adopt(gtk_css_provider_new());
    const std::string css = "window.halvera-main { background-color: rgba(" + std::to_string(colour.red) + "," +
                            std::to_string(colour.green) + "," + std::to_string(colour.blue) + "," +
                            std::to_string(colour.alpha / 255.0) + "); }";
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), static_cast<gssize>(css.size()));
    gtk_style_context_add_provider_for_display(gtk_widget_get_display(GTK_WIDGET(window)),
                                               GTK_STYLE_PROVIDER(provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_widget_add_css_class(GTK_WIDGET(window), "halvera-main");
}

// The menu bar above the web view, unless the desktop shows the application's menu itself.
// Answers the height the bar takes at that width.
int place_menu_bar_and_view(GtkApplicationWindow* window, GtkWidget* view, int width) {
    // The window's own bar would sit inside the inner size, where it cannot be measured for it.
    gtk_application_window_set_show_menubar(window, FALSE);
    GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_window_set_child(GTK_WINDOW(window), layout);
    gboolean shell_shows_menu_bar = FALSE;
    g_object_get(gtk_widget_get_settings(GTK_WIDGET(window)), "gtk-shell-shows-menubar", &shell_shows_menu_bar,
                 nullptr);
    GMenuModel* menu = gtk_application_get_menubar(gtk_window_get_application(GTK_WINDOW(window)));
    int height = 0;
    if (menu && !shell_shows_menu_bar) {
        GtkWidget* bar = gtk_popover_menu_bar_new_from_model(menu);
        gtk_box_append(GTK_BOX(layout), bar);
        gtk_widget_measure(bar, GTK_ORIENTATION_VERTICAL, width, nullptr, &height, nullptr, nullptr);
    }
    gtk_widget_set_hexpand(view, TRUE);
    gtk_widget_set_vexpand(view, TRUE);
    gtk_box_append(GTK_BOX(layout), view);
    return height;
}

// Answers the page's message with the bridge's reply: a JSON text, or the error text.
void return_reply(WebKitScriptMessageReply* reply, JSCContext* context,
                  const result<std::string, std::string>& answer) {
    if (answer) {
        const ref_ptr<GBytes> bytes = adopt(g_bytes_new(answer.value().data(), answer.value().size()));
        const ref_ptr<JSCValue> value = adopt(jsc_value_new_string_from_bytes(context, bytes.get()));
        webkit_script_message_reply_return_value(reply, value.get());
    } else {
        webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
    }
}

} // namespace

launch_options parse_launch_arguments(int argc, char** argv) {
    launch_options options;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && automation_argument == argv[i]) options.automation_mode = automation::allowed;
    }
    return options;
}

application::application(launch_options options) : m_options(std::move(options)) {}

result<std::unique_ptr<application>> application::create(launch_options options) {
    // GTK would print its own complaint and exit(1) from inside the application's start-up.
    if (!gtk_init_check()) return fail("cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)");
    std::unique_ptr<application> app(new application(std::move(options)));
    app->m_graphics = choose_window_rendering(gdk_display_get_default());
    g_set_application_name(std::string(identity.product_name).c_str());
    // Not unique: a second start opens a second process, as the system does on the other platform,
    // instead of handing its request to a running instance over the session bus.
    app->m_app = adopt(gtk_application_new(std::string(identity.bundle_identifier).c_str(), G_APPLICATION_NON_UNIQUE));
    g_signal_connect(app->m_app.get(), "startup", G_CALLBACK(on_startup), app.get());
    g_signal_connect(app->m_app.get(), "activate", G_CALLBACK(on_activate), app.get());
    return app;
}

// The members go in reverse order: the certificate watch, then the session and the context (which
// the web view may still hold), the request handler they answered through, and the application
// last.
application::~application() = default;

void application::register_external_opener() {
    m_opener = std::make_unique<default_handler_opener>(m_window_slot);
    m_scripts.push_back(link_interceptor_script());
}

void application::register_native_dialogs() {
    m_picker = std::make_unique<file_chooser_picker>(m_window_slot);
    m_dialogs = std::make_unique<gtk_message_dialogs>(m_window_slot);
}

void application::register_command_handler() {
    m_secrets = std::make_unique<libsecret_store>();
    m_errors = std::make_unique<stderr_sink>();
    m_bridge = std::make_unique<command_bridge>(command_services{
        .secrets = m_secrets.get(),
        .pickers = m_picker.get(),
        .errors = m_errors.get(),
        .opener = m_opener.get(),
        .dialogs = m_dialogs.get(),
    });
    m_scripts.push_back(bridge_relay_script());
    m_scripts.push_back(bridge_page_script());
}

result<void> application::run(const application_description& description) {
    if (!description.assets) return fail("the application description has no asset table");
    m_description = &description;
    const int status = g_application_run(G_APPLICATION(m_app.get()), 0, nullptr);
    if (status != 0) return fail("the event loop ended with status " + std::to_string(status));
    return {};
}

void application::on_startup(GApplication*, gpointer self) {
    auto* app = static_cast<application*>(self);
    guarded("installing the menu", [&] {
        install_application_menu(app->m_app.get(), {identity.product_name, identity.version});
    });
}

void application::on_activate(GApplication*, gpointer self) {
    auto* app = static_cast<application*>(self);
    // Exactly one window, whatever asks for activation again.
    if (app->m_window) {
        gtk_window_present(app->m_window);
        return;
    }
    // Without its window the application has nothing to show: it ends instead of idling.
    if (!guarded("opening the window", [&] { app->build_window(); })) {
        g_application_quit(G_APPLICATION(app->m_app.get()));
    }
}

void application::build_window() {
    const application_description& description = *m_description;
    const window_description& window = description.window;

    m_handler = std::make_unique<request_handler>(*description.assets,
                                                  request_handler_options{.policy = description.security_policy});
    m_context = adopt(webkit_web_context_new());
    register_private_scheme(m_context.get(), *m_handler);
    const bool automated = m_options.automation_mode == automation::allowed;
    if (automated) {
        webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
        g_signal_connect(m_context.get(), "automation-started", G_CALLBACK(on_automation_started), this);
    }

    // Under the driver, WebKit loads the page through its own ephemeral automation session
    // whatever session the view names, so the persistent store is not even opened then.
    if (automated) {
        m_session = retain(webkit_web_context_get_network_session_for_automation(m_context.get()));
    } else if (window.persistent_data) {
        m_session = adopt(
            webkit_network_session_new(m_options.data_folders.data.c_str(), m_options.data_folders.cache.c_str()));
    } else {
        m_session = adopt(webkit_network_session_new_ephemeral());
    }
    webkit_network_session_set_tls_errors_policy(m_session.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
    save_downloads_in_download_folder(m_session.get());
    m_trust = std::make_unique<chat_service_trust>(std::vector<WebKitNetworkSession*>{m_session.get()},
                                                   m_options.chat_service_certificate);

    const ref_ptr<WebKitUserContentManager> content = adopt(webkit_user_content_manager_new());
    install_page_scripts(content.get(), m_scripts);
    if (m_bridge) {
        webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), message_handler_name,
                                                                               host_world_name);
        g_signal_connect(content.get(),
                         (std::string("script-message-with-reply-received::") + message_handler_name).c_str(),
                         G_CALLBACK(on_bridge_message), this);
    }

    const ref_ptr<WebKitSettings> settings = adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
    apply_web_rendering(settings.get(), m_graphics);

    // Floating until the window's layout takes it, which then owns it.
    m_view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "network-session",
                                     m_session.get(), "user-content-manager", content.get(), "settings", settings.get(),
                                     "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));
    const GdkRGBA background = to_gdk(window.background);
    webkit_web_view_set_background_color(m_view, &background);

    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(m_view, "close", G_CALLBACK(on_close_requested), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

    GtkWidget* frame = gtk_application_window_new(m_app.get());
    m_window = GTK_WINDOW(frame);
    m_window_slot.set(m_window);
    gtk_window_set_title(m_window, std::string(window.title).c_str());
    gtk_window_set_decorated(m_window, window.decorated);
    gtk_window_set_resizable(m_window, window.resizable);
    gtk_window_set_deletable(m_window, window.closable);
    paint_window_background(m_window, window.background);
    // The inner size is the web view's, as on the platform whose menu bar sits at the top of the
    // screen: the menu bar comes on top of it.
    const int menu_bar_height =
        place_menu_bar_and_view(GTK_APPLICATION_WINDOW(frame), GTK_WIDGET(m_view), window.inner_size.width);
    gtk_widget_set_size_request(GTK_WIDGET(m_view), window.minimum_inner_size.width, window.minimum_inner_size.height);
    gtk_window_set_default_size(m_window, window.inner_size.width, window.inner_size.height + menu_bar_height);
    install_window_actions(GTK_APPLICATION_WINDOW(frame), m_view);

    webkit_web_view_load_uri(m_view, std::string(window.start_address).c_str());
    if (window.visible) gtk_window_present(m_window);
    gtk_widget_grab_focus(GTK_WIDGET(m_view));
}

std::string application::page_origin() const {
    const char* uri = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
    if (!uri) return {};
    const ref_ptr<WebKitSecurityOrigin> origin = adopt(webkit_security_origin_new_for_uri(uri));
    if (!origin) return {};
    char* text = webkit_security_origin_to_string(origin.get());
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

gboolean application::on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer self) {
    auto* app = static_cast<application*>(self);
    if (!jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "a bridge message is JSON text");
        return TRUE;
    }
    // The reply may come after this handler has returned (a picker answers when its panel
    // closes): the answer holds its own references to the reply and the script context. Should
    // it never come, dropping the last reference answers the page for us.
    guarded("answering a bridge message", [&] {
        // The handler exists only in the host's world, and that world only in the top frame of
        // the private origin's documents; the origin itself is the web view's, not the page's word.
        const std::string origin = app->page_origin();
        const call_source source{
            .window_label = app->m_description->window.label, .is_main_frame = true, .origin = origin};

        char* message = jsc_value_to_string(value);
        const std::string text = message ? message : "";
        g_free(message);

        app->m_bridge->handle_message(
            source, text,
            [pending = retain(reply), context = retain(jsc_value_get_context(value))](
                result<std::string, std::string> answer) { return_reply(pending.get(), context.get(), answer); });
    });
    return TRUE;
}

gboolean application::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer) {
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        // The window never leaves the private origin: not for a link, a dropped file (which
        // WebKit would otherwise open as a file address) or a script's location change. The
        // page's own object addresses are let through: they are its downloads (see below).
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (stays_in_private_origin(address) || is_private_object_address(address)) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        // An object address shown in the window would replace the client; whatever it holds, it
        // is saved as a download instead, as a link with a download name would be.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
            is_private_object_address(address)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // One window only; links meant for a new browsing context go to the system's handler
        // through the link interceptor instead.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    default: return FALSE;
    }
}

gboolean application::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    auto* app = static_cast<application*>(self);
    if (!app->m_dialogs) return FALSE;
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    // The panel answers after the signal has returned; the dialog stays ours until then.
    return guarded("showing a page dialog", FALSE, [&]() -> gboolean {
        const char* message = webkit_script_dialog_get_message(dialog);
        std::string text = message ? message : "";
        if (type == WEBKIT_SCRIPT_DIALOG_ALERT) {
            app->m_dialogs->show_message(std::move(text),
                                         [held = retain(dialog)] { webkit_script_dialog_close(held.get()); });
        } else {
            app->m_dialogs->ask_confirmation(std::move(text), [held = retain(dialog)](bool confirmed) {
                webkit_script_dialog_confirm_set_confirmed(held.get(), confirmed ? TRUE : FALSE);
                webkit_script_dialog_close(held.get());
            });
        }
        return TRUE;
    });
}

void application::on_close_requested(WebKitWebView*, gpointer self) {
    auto* app = static_cast<application*>(self);
    if (app->m_window) gtk_window_close(app->m_window);
}

void application::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    auto* app = static_cast<application*>(self);
    // The page's state is in its storage; a fresh page picks it up again. A page that takes its
    // process down again at once is not reloaded in a loop: it stays down until the user quits.
    const gint64 now = g_get_monotonic_time();
    const bool again_at_once =
        app->m_last_web_process_end != 0 && now - app->m_last_web_process_end < 10 * G_USEC_PER_SEC;
    app->m_last_web_process_end = now;
    const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crashed";
    if (again_at_once) {
        g_printerr("halvera-one: the web process ended again (%s); not reloading\n", why);
        return;
    }
    g_printerr("halvera-one: the web process ended (%s); reloading\n", why);
    webkit_web_view_reload(view);
}

void application::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    guarded("starting an automation session", [&] {
        const ref_ptr<WebKitApplicationInfo> info = adopt(webkit_application_info_new());
        webkit_application_info_set_name(info.get(), std::string(identity.product_name).c_str());
        unsigned major = 0, minor = 0, micro = 0;
        std::sscanf(std::string(identity.version).c_str(), "%u.%u.%u", &major, &minor, &micro);
        webkit_application_info_set_version(info.get(), static_cast<guint64>(major), static_cast<guint64>(minor),
                                            static_cast<guint64>(micro));
        webkit_automation_session_set_application_info(session, info.get());
    });
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), self);
}

WebKitWebView* application::on_automation_create_web_view(WebKitAutomationSession*, gpointer self) {
    // The driver's session takes over the one window's web view; it never gets a second.
    return static_cast<application*>(self)->m_view;
}

} // namespace halvera::gtk
