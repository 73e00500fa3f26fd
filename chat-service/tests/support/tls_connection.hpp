#pragma once
// One TLS connection to the service driven by hand, for what the HTTP client will not do: write a
// request in pieces and as slowly as a test likes, send bytes no client would, and see whether the
// service closes the connection.
#include <openssl/ssl.h>

#include <chrono>
#include <string>
#include <string_view>

namespace halvera::chat::testing {

struct raw_reply {
    int status = 0; // 0: no complete response arrived
    std::string head;
    std::string body;
};

class tls_connection {
public:
    // Connects to the service on 127.0.0.1 and completes the handshake (the service's certificate
    // is not checked: these tests are about what the service does with bytes).
    explicit tls_connection(int port);
    ~tls_connection();
    tls_connection(const tls_connection&) = delete;
    tls_connection& operator=(const tls_connection&) = delete;

    [[nodiscard]] bool connected() const { return m_tls != nullptr; }
    bool write(std::string_view bytes);
    // The next response, whose body has a Content-Length.
    [[nodiscard]] raw_reply read_reply(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // True when the service ends the connection within `timeout` (anything it sends before is skipped).
    [[nodiscard]] bool closed_within(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_tls = nullptr;
    std::string m_received;
};

// The first response to a request written in one piece on a connection of its own. A client that
// writes its body chunk by chunk races the service's early refusal: once the answer is sent and
// the connection closed, its next chunk fails to write and the answer is never read.
[[nodiscard]] raw_reply send_in_one_piece(int port, const std::string& request);

} // namespace halvera::chat::testing
