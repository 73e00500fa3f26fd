#pragma once
// The chat service itself: one HTTPS server on 127.0.0.1 answering the client's five requests.
#include "certificate.hpp"
#include "config.hpp"
#include "connection_gate.hpp"
#include "disconnect_watch.hpp"
#include <halvera/result.hpp>
#include "runtimes.hpp"
#include "script.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace halvera::chat {

struct service_options {
    std::filesystem::path data_dir;
    std::optional<std::filesystem::path> script;
};

class chat_service {
public:
    [[nodiscard]] static result<std::unique_ptr<chat_service>> create(service_config config, service_options options);
    ~chat_service();
    chat_service(const chat_service&) = delete;
    chat_service& operator=(const chat_service&) = delete;

    // 0 takes any free port; the port bound is returned.
    [[nodiscard]] result<int> bind(int port);
    // Serves until stop() is called from another thread.
    void run();
    void stop();

    [[nodiscard]] const tls_files& tls() const { return m_tls; }

private:
    chat_service(service_config config, service_options options, tls_files tls, std::optional<script_book> script);

    void install_routes();
    void handle_chat(const httplib::Request& req, httplib::Response& res);
    void handle_probe(const httplib::Request& req, httplib::Response& res);
    void handle_test(const httplib::Request& req, httplib::Response& res);
    void answer_from_script(const struct chat_request& request, int client_fd, httplib::Response& res);
    [[nodiscard]] bool origin_allowed(const std::string& origin) const;
    [[nodiscard]] bool origin_refused(const httplib::Request& req) const;
    void refuse_origin(const httplib::Request& req, httplib::Response& res) const;
    // False when the posted request is refused; `res` then holds the refusal.
    [[nodiscard]] bool admit_posted(const httplib::Request& req, httplib::Response& res) const;
    // Answered before the body is read, or unhandled; the head has been read either way.
    [[nodiscard]] bool refused_on_its_head(const httplib::Request& req, httplib::Response& res);

    service_config m_config;
    service_options m_options;
    tls_files m_tls;
    std::optional<script_book> m_script;
    runtime_manager m_runtimes;
    disconnect_watch m_watch;
    std::atomic<int> m_active_streams{0};
    connection_gate m_gate; // outlives the server, whose connections point to it
    std::unique_ptr<class https_server> m_server;
};

} // namespace halvera::chat
