#pragma once
// A small OpenAI-compatible upstream on loopback for the service's tests: plain HTTP, one
// programmable answer per test, and a record of what it was sent.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace halvera::chat::testing {

struct seen_request {
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
};

class test_upstream {
public:
    using handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    explicit test_upstream(std::size_t workers = 32);
    // Over HTTPS with the given certificate and key instead of plain HTTP.
    test_upstream(const std::string& certificate, const std::string& key);
    ~test_upstream();

    [[nodiscard]] int port() const { return m_port; }
    [[nodiscard]] std::string base_url() const {
        return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
    }

    // Every request to any path is answered by this handler from now on.
    void answer(handler h);
    [[nodiscard]] std::vector<seen_request> requests() const;

    // Streams one chat-completion chunk per text, `gap` apart, then usage and "[DONE]".
    static handler streaming(std::vector<std::string> texts, std::chrono::milliseconds gap,
                             std::optional<nlohmann::json> usage = std::nullopt, std::string model = "upstream-model");
    static handler status(int code, std::string body, httplib::Headers headers = {});

    // For a reply that must not end by itself: it stops when the service drops the connection or
    // the upstream is destroyed, whichever comes first.
    [[nodiscard]] bool stopping() const { return m_stopping; }

    // Set when a streamed answer found its connection closed by the service.
    std::atomic<bool> connection_dropped{false};
    std::atomic<long long> dropped_at_ms{0};

private:
    void start(std::size_t workers);

    // The library's listen queue of five is too short for the load benchmark's bursts.
    template <typename Base>
    class server : public Base {
    public:
        using Base::Base;
        void widen_listen_queue(int backlog) { ::listen(this->svr_sock_, backlog); }
    };
    std::unique_ptr<httplib::Server> m_server;
    bool m_tls = false;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    handler m_handler;
    std::vector<seen_request> m_requests;
    std::atomic<bool> m_stopping{false};
};

[[nodiscard]] std::string completion_chunk(const std::string& text, const std::string& model = "upstream-model");
[[nodiscard]] long long now_ms();

} // namespace halvera::chat::testing
