#include "halvera/gtk/web_context.hpp"

namespace halvera::gtk {
namespace {

std::string under(const char* base, std::initializer_list<const char*> parts) {
    std::string path = base;
    for (const char* part : parts) {
        char* joined = g_build_filename(path.c_str(), part, nullptr);
        path = joined;
        g_free(joined);
    }
    return path;
}

} // namespace

website_data_folders default_website_data_folders() {
    return {under(g_get_user_data_dir(), {"halvera-one", "webkit"}), under(g_get_user_cache_dir(), {"halvera-one", "webkit"})};
}

std::string chat_service_certificate_path() {
    return under(g_get_user_data_dir(), {"halvera-one", "chat-service", "cert.pem"});
}

chat_service_trust::chat_service_trust(std::vector<WebKitNetworkSession*> sessions, std::string certificate_path)
    : m_path(std::move(certificate_path)) {
    for (WebKitNetworkSession* session : sessions) {
        if (session) m_sessions.push_back(WEBKIT_NETWORK_SESSION(g_object_ref(session)));
    }
    GFile* file = g_file_new_for_path(m_path.c_str());
    m_monitor = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, nullptr);
    g_object_unref(file);
    if (m_monitor) g_signal_connect(m_monitor, "changed", G_CALLBACK(on_changed), this);
    load();
}

chat_service_trust::~chat_service_trust() {
    if (m_monitor) {
        g_signal_handlers_disconnect_by_data(m_monitor, this);
        g_file_monitor_cancel(m_monitor);
        g_object_unref(m_monitor);
    }
    for (WebKitNetworkSession* session : m_sessions) g_object_unref(session);
}

void chat_service_trust::load() {
    if (!g_file_test(m_path.c_str(), G_FILE_TEST_IS_REGULAR)) return;
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file(m_path.c_str(), &error);
    if (!certificate) {
        // Half-written while the service makes it: the next change event brings the whole file.
        g_error_free(error);
        return;
    }
    for (WebKitNetworkSession* session : m_sessions) {
        webkit_network_session_allow_tls_certificate_for_host(session, certificate, chat_service_host);
    }
    g_object_unref(certificate);
    m_trusted = true;
}

void chat_service_trust::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
    if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT || event == G_FILE_MONITOR_EVENT_CREATED ||
        event == G_FILE_MONITOR_EVENT_RENAMED || event == G_FILE_MONITOR_EVENT_MOVED_IN) {
        static_cast<chat_service_trust*>(self)->load();
    }
}

} // namespace halvera::gtk
