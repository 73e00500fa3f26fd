/*
 * Drives a TLS client connection through OpenSSL so that a test decides exactly which bytes go out
 * and when. m_tls is set only after a finished handshake, and the other methods take it as the
 * sign that the connection is usable. read_reply() gathers decrypted bytes in m_received and cuts
 * one response off the front per call, keeping the rest for the next. closed_within() reads from
 * the same stream but discards what it gets, so it belongs after the last reply a test wants.
 */
#include "tls_connection.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvera::chat::testing {

tls_connection::tls_connection(int port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Returning here leaves m_tls null: write() then gives false and read_reply() a status of 0.
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    // Bounds each blocking receive to ten seconds, the handshake included, so a silent service
    // cannot hang the test.
    timeval limit{10, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    m_context = SSL_CTX_new(TLS_client_method());
    SSL* tls = SSL_new(m_context);
    SSL_set_fd(tls, m_fd);
    if (SSL_connect(tls) == 1)
        m_tls = tls;
    else
        SSL_free(tls);
}

tls_connection::~tls_connection() {
    if (m_tls) SSL_free(m_tls);
    if (m_context) SSL_CTX_free(m_context);
    if (m_fd >= 0) ::close(m_fd);
}

bool tls_connection::write(std::string_view bytes) {
    return m_tls && SSL_write(m_tls, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

raw_reply tls_connection::read_reply(std::chrono::milliseconds timeout) {
    raw_reply reply;
    if (!m_tls) return reply;
    auto until = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        const auto head_end = m_received.find("\r\n\r\n");
        if (head_end != std::string::npos) {
            const auto length_at = m_received.find("Content-Length: ");
            // The 16 skips "Content-Length: ". A missing header gives npos, which is never below
            // head_end, so the length is 0; a match inside the body is ignored the same way.
            const std::size_t length = length_at < head_end ? std::stoul(m_received.substr(length_at + 16)) : 0;
            if (m_received.size() >= head_end + 4 + length) {
                // In "HTTP/1.1 200 OK" the status code starts at index 9.
                reply.status = std::stoi(m_received.substr(9, 3));
                reply.head = m_received.substr(0, head_end);
                reply.body = m_received.substr(head_end + 4, length);
                m_received.erase(0, head_end + 4 + length);
                return reply;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        // Bytes OpenSSL has already decrypted are invisible to poll(), so waiting on the socket
        // while some are pending could time out with data at hand.
        if (left.count() <= 0 || (SSL_pending(m_tls) == 0 && ::poll(&p, 1, static_cast<int>(left.count())) <= 0))
            return reply;
        const int n = SSL_read(m_tls, buffer, sizeof buffer);
        if (n <= 0) return reply;
        m_received.append(buffer, static_cast<std::size_t>(n));
    }
}

bool tls_connection::closed_within(std::chrono::milliseconds timeout) {
    // A connection that never finished its handshake counts as closed.
    if (!m_tls) return true;
    auto until = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        if (left.count() <= 0) return false;
        if (SSL_pending(m_tls) == 0 && ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        if (SSL_read(m_tls, buffer, sizeof buffer) <= 0) return true;
    }
}

raw_reply send_in_one_piece(int port, const std::string& request) {
    tls_connection connection(port);
    if (!connection.write(request)) return {};
    return connection.read_reply();
}

} // namespace halvera::chat::testing
