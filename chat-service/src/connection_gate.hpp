#pragma once
// Keeps slow clients from holding the service. The HTTP library serves each connection on a
// worker of its own and gives every read its own time limit, so a client that sends one byte every
// few seconds keeps its worker for ever; a few hundred such clients keep every worker, and the
// app's own requests wait behind them. The gate gives each request an overall deadline for its
// head (the TLS handshake and the headers) and again for its body, and lets no more than a set
// number of connections wait on their clients at once: beyond that, those that have waited longest
// are closed, so that a worker is always there for a request that arrives whole.
#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace halvera::chat {

struct gate_limits {
    // Longest a client may take to send a request's head, and again its body.
    std::chrono::milliseconds request{10000};
    // Longest a kept-alive connection may stay without a request, as the server is set.
    std::chrono::milliseconds keep_alive{30000};
    // Connections waiting on their client (handshake, head, body or the next request) beyond this
    // many are closed, longest waiting first...
    std::size_t max_waiting = 64;
    // ...once they have waited this long: a client that is not slow has its request in by then.
    std::chrono::milliseconds patience{1000};
};

class connection_gate {
public:
    explicit connection_gate(gate_limits limits);
    ~connection_gate();
    connection_gate(const connection_gate&) = delete;
    connection_gate& operator=(const connection_gate&) = delete;

    // Follows every connection of this TLS context from the start of its handshake until the
    // library frees it. One gate per context.
    void watch(SSL_CTX* context);

    // On the connection of `ssl`, as the library serves it:
    void head_read(const SSL* ssl, bool body_follows); // the request line and the headers are in
    void request_read(const SSL* ssl);                 // the body too: the reply is the service's now
    void reply_sent(const SSL* ssl);                   // waiting for the next request

private:
    enum class phase { head, body, serving };
    struct entry {
        int fd = -1;
        phase at = phase::head;
        std::chrono::steady_clock::time_point since;
        std::chrono::steady_clock::time_point deadline;
        bool cut = false;
    };

    friend struct gate_callbacks; // OpenSSL's callbacks, which admit and release connections
    void admit(SSL* ssl);
    void release(std::uint64_t id);
    void move_to(const SSL* ssl, phase at, std::chrono::milliseconds allowed);
    void run();
    void cut(entry& e);

    gate_limits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::uint64_t, entry> m_entries;
    std::uint64_t m_next_id = 1;
    bool m_stopping = false;
    std::thread m_watcher;
};

} // namespace halvera::chat
