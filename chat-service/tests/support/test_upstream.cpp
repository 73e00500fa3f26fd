/*
 * Runs an HTTP or HTTPS server on its own thread and answers GET and POST requests with whatever
 * handler the test installed last. Both constructors pick a server type and hand over to start(),
 * which returns only once the server is running, so port() is usable at once. Server threads and
 * the test thread share the handler and the request record, both guarded by m_mutex. streaming()
 * and status() return handlers that hold copies of their arguments, so they can outlive the call
 * that made them.
 */
#include "test_upstream.hpp"

namespace halvera::chat::testing {

// Steady time has no fixed epoch, so only the difference between two calls means anything.
long long now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string completion_chunk(const std::string& text, const std::string& model) {
    nlohmann::json chunk = {{"id", "chatcmpl-1"},
                            {"object", "chat.completion.chunk"},
                            {"model", model},
                            {"choices", {{{"index", 0}, {"delta", {{"content", text}}}, {"finish_reason", nullptr}}}}};
    return "data: " + chunk.dump() + "\n\n";
}

test_upstream::test_upstream(std::size_t workers) {
    m_server = std::make_unique<server<httplib::Server>>();
    start(workers);
}

test_upstream::test_upstream(const std::string& certificate, const std::string& key) : m_tls(true) {
    m_server = std::make_unique<server<httplib::SSLServer>>(certificate.c_str(), key.c_str());
    start(32);
}

void test_upstream::start(std::size_t workers) {
    // Otherwise small chunks could be held back and merged, which would blur the gaps that
    // streaming() puts between them.
    m_server->set_tcp_nodelay(true);
    m_server->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
        // The handler is copied under the lock and called after its release. A slow stream
        // therefore does not block other requests, and a handler may itself call requests() or
        // answer() without deadlock.
        handler h;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back({req.method, req.path, req.headers, req.body});
            h = m_handler;
        }
        if (h)
            h(req, res);
        else
            res.status = 500;
    };
    m_server->Post(".*", dispatch);
    m_server->Get(".*", dispatch);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    // The cast must match the type the constructor created, so m_tls has to be set before start()
    // runs. The socket exists only after the bind.
    if (m_tls)
        static_cast<server<httplib::SSLServer>*>(m_server.get())->widen_listen_queue(1024);
    else
        static_cast<server<httplib::Server>*>(m_server.get())->widen_listen_queue(1024);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

test_upstream::~test_upstream() {
    // Set before stop() so that an endless handler polling stopping() can return; join() would
    // otherwise keep waiting for it.
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

void test_upstream::answer(handler h) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(h);
}

std::vector<seen_request> test_upstream::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

test_upstream::handler test_upstream::streaming(std::vector<std::string> texts, std::chrono::milliseconds gap,
                                                std::optional<nlohmann::json> usage, std::string model) {
    return [texts, gap, usage, model](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/event-stream", [texts, gap, usage, model](size_t,
                                                                                         httplib::DataSink& sink) {
            for (const auto& text : texts) {
                auto chunk = completion_chunk(text, model);
                // A failed write means the client is gone, and false abandons the stream.
                if (!sink.write(chunk.data(), chunk.size())) return false;
                std::this_thread::sleep_for(gap);
            }
            nlohmann::json last = {
                {"model", model},
                {"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}};
            std::string tail = "data: " + last.dump() + "\n\n";
            // The usage chunk has an empty choices list and goes between the "stop" chunk and
            // "[DONE]".
            if (usage)
                tail +=
                    "data: " +
                    nlohmann::json{{"model", model}, {"choices", nlohmann::json::array()}, {"usage", *usage}}.dump() +
                    "\n\n";
            tail += "data: [DONE]\n\n";
            sink.write(tail.data(), tail.size());
            // Without done() the library would call the provider again and the texts would be
            // repeated.
            sink.done();
            return true;
        });
    };
}

test_upstream::handler test_upstream::status(int code, std::string body, httplib::Headers headers) {
    return [code, body, headers](const httplib::Request&, httplib::Response& res) {
        res.status = code;
        for (const auto& [name, value] : headers) res.set_header(name, value);
        res.set_content(body, "application/json");
    };
}

} // namespace halvera::chat::testing
