/*
 * Chooses where downloads are saved and where website data lives, and makes WebKit sessions accept
 * the chat service's own certificate. For a download, the session's signal connects a handler to
 * each new download, and that handler turns the page's suggested name into a free path in the
 * download folder. For the certificate, chat_service_trust loads the file once when it is built
 * and again when its file monitor reports a change, and hands the result to every session it
 * holds.
 */
#include "halvera/gtk/web_context.hpp"

#include "halvera/gtk/callback_guard.hpp"

namespace halvera::gtk {
namespace {

// Joins the parts below base one at a time. GLib allocates each joined path, so it is copied into
// the string and then freed.
std::string under(const char* base, std::initializer_list<const char*> parts) {
    std::string path = base;
    for (const char* part : parts) {
        char* joined = g_build_filename(path.c_str(), part, nullptr);
        path = joined;
        g_free(joined);
    }
    return path;
}

bool is_taken(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

gboolean on_decide_destination(WebKitDownload* download, const char* suggested_name, gpointer) {
    // Without a destination of ours WebKit chooses its own, which is where a failure leaves it.
    return guarded("choosing a download's destination", FALSE, [&]() -> gboolean {
        // GLib returns null when no download folder is configured; the home directory is used
        // then.
        const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        const std::string destination =
            download_destination(folder ? folder : g_get_home_dir(), suggested_name ? suggested_name : "");
        // Set before TRUE is returned, because TRUE tells WebKit that the destination has been
        // decided.
        webkit_download_set_destination(download, destination.c_str());
        return TRUE;
    });
}

void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

} // namespace

std::string download_destination(const std::string& folder, std::string_view suggested_name) {
    // The name is the page's: it never names another folder.
    std::string name(suggested_name);
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    if (name.empty() || name == "." || name == "..") name = "download";

    // "notes.tar.gz" becomes "notes.tar (1).gz" and ".profile" ".profile (1)", as file managers do.
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 marks a hidden file and not an extension. For "notes.md" the dot is at
    // 5, so the stem is "notes" and the extension ".md".
    const bool has_extension = dot != std::string::npos && dot != 0;
    const std::string stem = has_extension ? name.substr(0, dot) : name;
    const std::string extension = has_extension ? name.substr(dot) : "";
    std::string path = under(folder.c_str(), {name.c_str()});
    // Each try is built from the original stem, so numbers do not pile up: with "a.md" and "a
    // (1).md" present, n reaches 2 and the result is "a (2).md".
    for (int n = 1; is_taken(path); ++n) {
        const std::string numbered = stem + " (" + std::to_string(n) + ")" + extension;
        path = under(folder.c_str(), {numbered.c_str()});
    }
    return path;
}

void save_downloads_in_download_folder(WebKitNetworkSession* session) {
    g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
}

website_data_folders default_website_data_folders() {
    return {under(g_get_user_data_dir(), {"halvera-one", "webkit"}),
            under(g_get_user_cache_dir(), {"halvera-one", "webkit"})};
}

std::string chat_service_certificate_path() {
    return under(g_get_user_data_dir(), {"halvera-one", "chat-service", "cert.pem"});
}

chat_service_trust::chat_service_trust(std::vector<WebKitNetworkSession*> sessions, std::string certificate_path)
    : m_path(std::move(certificate_path)) {
    for (WebKitNetworkSession* session : sessions) {
        // Null sessions are left out, so load can use each entry unchecked. The reference taken
        // here keeps a session alive as long as this object.
        if (session) m_sessions.push_back(retain(session));
    }
    const ref_ptr<GFile> file = adopt(g_file_new_for_path(m_path.c_str()));
    m_monitor = adopt(g_file_monitor_file(file.get(), G_FILE_MONITOR_NONE, nullptr, nullptr));
    if (m_monitor) g_signal_connect(m_monitor.get(), "changed", G_CALLBACK(on_changed), this);
    // Comes after the monitor is connected: a certificate that already exists causes no event and
    // has to be read here, while one written later is announced by the monitor.
    load();
}

chat_service_trust::~chat_service_trust() {
    // The monitor may outlive this object in a pending event: it must not call back into it.
    if (m_monitor) {
        g_signal_handlers_disconnect_by_data(m_monitor.get(), this);
        g_file_monitor_cancel(m_monitor.get());
    }
}

void chat_service_trust::load() {
    // A missing file is no error: the service may not have made its certificate yet, and m_trusted
    // stays as it was.
    if (!g_file_test(m_path.c_str(), G_FILE_TEST_IS_REGULAR)) return;
    GError* error = nullptr;
    const ref_ptr<GTlsCertificate> certificate = adopt(g_tls_certificate_new_from_file(m_path.c_str(), &error));
    if (!certificate) {
        // Half-written while the service makes it: the next change event brings the whole file.
        g_error_free(error);
        return;
    }
    // The exception covers this one certificate on this one host; other hosts keep WebKit's normal
    // checks.
    for (const ref_ptr<WebKitNetworkSession>& session : m_sessions) {
        webkit_network_session_allow_tls_certificate_for_host(session.get(), certificate.get(), chat_service_host);
    }
    m_trusted = true;
}

void chat_service_trust::on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self) {
    // These events can mean that a file is now in place. Others, such as a deletion, are ignored,
    // so a certificate accepted earlier stays accepted.
    if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT || event == G_FILE_MONITOR_EVENT_CREATED ||
        event == G_FILE_MONITOR_EVENT_RENAMED || event == G_FILE_MONITOR_EVENT_MOVED_IN) {
        static_cast<chat_service_trust*>(self)->load();
    }
}

} // namespace halvera::gtk
