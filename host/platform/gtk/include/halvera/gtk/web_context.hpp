#pragma once

// Where the web view keeps its data and whom it trusts: a persistent website-data store in fixed
// folders under the user's XDG directories (so local storage and the database survive a restart
// and never move), the local chat service's own certificate for 127.0.0.1, and where the files
// the page offers as downloads (exports, backups) are saved.

#include <string>
#include <string_view>
#include <vector>

#include <webkit/webkit.h>

#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {

struct website_data_folders {
    std::string data;  // ${XDG_DATA_HOME:-~/.local/share}/halvera-one/webkit
    std::string cache; // ${XDG_CACHE_HOME:-~/.cache}/halvera-one/webkit
};

[[nodiscard]] website_data_folders default_website_data_folders();

// ${XDG_DATA_HOME:-~/.local/share}/halvera-one/chat-service/cert.pem, where the chat service puts
// the certificate it makes on its first start.
[[nodiscard]] std::string chat_service_certificate_path();

inline constexpr const char* chat_service_host = "127.0.0.1";

// Where a download the page offers under `suggested_name` is saved: the user's download folder
// (the home folder when there is none), under that name made safe for one path component; when
// a file of that name exists, "name (1).ext", "name (2).ext" and so on, so an export made twice
// keeps both instead of failing the second.
[[nodiscard]] std::string download_destination(const std::string& folder, std::string_view suggested_name);

// Saves every download of the session at its download_destination().
void save_downloads_in_download_folder(WebKitNetworkSession* session);

// Trusts the certificate in that file for 127.0.0.1, and nothing else, in each of the sessions.
// The chat service may make the file only after the host has started (both start together), so
// the file is watched and trusted whenever it appears or changes.
class chat_service_trust {
public:
    chat_service_trust(std::vector<WebKitNetworkSession*> sessions, std::string certificate_path);
    ~chat_service_trust();
    chat_service_trust(const chat_service_trust&) = delete;
    chat_service_trust& operator=(const chat_service_trust&) = delete;

    // Whether a certificate from the file has been trusted.
    [[nodiscard]] bool trusted() const noexcept { return m_trusted; }

private:
    void load();
    static void on_changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer self);

    std::vector<ref_ptr<WebKitNetworkSession>> m_sessions;
    std::string m_path;
    ref_ptr<GFileMonitor> m_monitor;
    bool m_trusted = false;
};

} // namespace halvera::gtk
