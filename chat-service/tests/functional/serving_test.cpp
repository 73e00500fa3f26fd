// How the service holds its connections: kept alive for as long as a client uses them, closed on
// clients too slow to send a request, and closed after a request refused on its head alone.
#include "service_process.hpp"
#include "test_upstream.hpp"
#include "tls_connection.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace halvera::chat::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Runs each test against its own service process, whose configured upstream is a local test
// server. A test sets the upstream's answer if it needs one, then calls start, which writes the
// config and launches the process; until then service is null. Ordinary requests go through the
// HTTP client, while slow, oversized or unfinished ones are written by hand over tls_connection or
// bare sockets. Results are judged by the status, by whether and when the connection closes, and
// by what reached the upstream.
class serving : public ::testing::Test {
protected:
    void start(json extra = json::object()) {
        service_setup setup;
        setup.config = {{"upstreams", {{"eden", {{"baseUrl", upstream.base_url()}, {"key", "sk-serving"}}}}},
                        {"limits", {{"maxBodyBytes", 4096}}}};
        // A merge patch works key by key inside nested objects, so an extra of {"limits":
        // {"maxStreams": 4}} adds to the limits and keeps maxBodyBytes at 4096. A null value would
        // remove its key.
        setup.config.merge_patch(extra);
        service = std::make_unique<service_process>(dir.path(), setup);
    }

    // Members are destroyed in reverse order: the service stops first, then its upstream goes, and
    // the folder is deleted last, when no process is using it.
    temp_dir dir;
    test_upstream upstream;
    std::unique_ptr<service_process> service;
};

TEST_F(serving, a_kept_alive_connection_carries_every_request_of_its_client) {
    upstream.answer(test_upstream::streaming({"ok"}, 0ms));
    start();
    auto client = service->client();
    client->set_keep_alive(true);
    std::atomic<int> sockets{0};
    // The callback runs for each socket the client creates, so the count shows reconnects that the
    // client would otherwise make silently.
    client->set_socket_options([&](socket_t) { ++sockets; });
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Streams at i = 2, 5, 8 and 11 are mixed with eight plain 404 replies, so the connection
        // must survive both kinds of answer and the change between them.
        if (i % 3 == 2) {
            auto reply = post_chat(*client, chat_body("Hello"));
            ASSERT_NE(reply.last(), nullptr);
            EXPECT_EQ(reply.last()->name, "done");
        } else {
            auto res = client->Get("/api/nothing");
            ASSERT_TRUE(res) << httplib::to_string(res.error());
            EXPECT_EQ(res->status, 404);
        }
    }
    EXPECT_EQ(sockets, 1);
}

TEST_F(serving, a_request_whose_head_or_body_comes_too_slowly_is_cut_at_its_deadline) {
    start({{"timeouts", {{"requestMs", 1000}}}});
    struct trickle {
        const char* name;
        std::string head;
        std::string piece; // sent every 200 ms, each well within the service's per-read limit
    };
    // Neither request can complete by itself: the first never sends the blank line that ends its
    // head, and the second sends at most 40 of its 1000 declared bytes.
    for (const auto& t :
         {trickle{"a header at a time", "GET /api/chat?probe=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n", "X-Slow: 1\r\n"},
          trickle{"a byte of the body at a time",
                  "POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                  "Content-Length: 1000\r\n\r\n",
                  " "}}) {
        SCOPED_TRACE(t.name);
        tls_connection connection(service->port());
        ASSERT_TRUE(connection.write(t.head));
        auto started = now_ms();
        bool closed = false;
        // A failed write and a close seen while waiting both count. The wait also paces the
        // pieces, so 40 rounds last about 8 s, well past the 1 s deadline and the 5 s bound below.
        for (int i = 0; i < 40 && !closed; ++i) closed = !connection.write(t.piece) || connection.closed_within(200ms);
        EXPECT_TRUE(closed) << "still open after " << now_ms() - started << " ms";
        EXPECT_LT(now_ms() - started, 5000);
    }
}

// A client that opens a connection and sends a TLS handshake one byte at a time.
class slow_handshakes {
public:
    slow_handshakes(int port, int count) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // A refused connection is skipped rather than fatal, so fewer than count may be held;
            // the test checks open() for that reason.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                continue;
            }
            // The start of a record that announces half a kilobyte of handshake to come.
            [[maybe_unused]] auto n = ::send(fd, "\x16\x03\x01\x02\x00", 5, MSG_NOSIGNAL);
            m_fds.push_back(fd);
        }
        // The thread starts after m_fds is complete and the vector is not changed again, so only
        // the stop flag has to be atomic.
        m_thread = std::thread([this] {
            while (!m_stop) {
                // The service may close these sockets at any time, so MSG_NOSIGNAL keeps a failed
                // send from killing the test process, and MSG_DONTWAIT keeps one full socket from
                // holding up the others.
                for (int fd : m_fds) [[maybe_unused]] auto n = ::send(fd, "\x01", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                // 25 naps of 20 ms give each socket about two bytes a second, so the 512 announced
                // bytes would take over four minutes. Short naps let the destructor stop the
                // thread quickly.
                for (int i = 0; i < 25 && !m_stop; ++i) std::this_thread::sleep_for(20ms);
            }
        });
    }
    // The join must come before the closes, or the thread could send on a descriptor number that
    // has already been reused.
    ~slow_handshakes() {
        m_stop = true;
        m_thread.join();
        for (int fd : m_fds) ::close(fd);
    }
    // Counts the connections made by the constructor, including those the service has closed
    // since.
    [[nodiscard]] std::size_t open() const { return m_fds.size(); }

private:
    std::vector<int> m_fds;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(serving, many_slow_clients_leave_a_worker_for_a_request_that_arrives_whole) {
    // Far more slow connections than the 4 + 32 workers that streams and short requests have; the
    // deadline is long, so only the limit on waiting connections can make room.
    start({{"limits", {{"maxStreams", 4}}}, {"timeouts", {{"requestMs", 60000}}}});
    slow_handshakes slow(service->port(), 150);
    ASSERT_GT(slow.open(), 120u);
    // Gives the service time to take in the slow connections, so that the request below arrives
    // behind them.
    std::this_thread::sleep_for(300ms);

    auto client = service->client();
    // Longer than the 8 s bound below, so a reply after 9 s fails as too slow instead of as a read
    // error.
    client->set_read_timeout(12, 0);
    auto started = now_ms();
    auto res = client->Get("/api/chat?probe=1");
    ASSERT_TRUE(res) << httplib::to_string(res.error()) << " after " << now_ms() - started << " ms";
    EXPECT_EQ(res->status, 200);
    // Without the limit it waits for as long as the slow clients keep sending.
    EXPECT_LT(now_ms() - started, 8000);
}

TEST_F(serving, headers_beyond_their_count_or_size_are_refused_and_the_connection_closed) {
    start();
    auto headers = [](int count, std::size_t size) {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "X-Filler-" + std::to_string(i) + ": " + std::string(size, 'a') + "\r\n";
        return lines;
    };
    struct row {
        const char* name;
        std::string extra; // besides Host
        int status;
    };
    // Host counts too, so 99 fillers make exactly 100 headers and 100 make 101. The last row has
    // only 21 headers, but 20 values of 4000 bytes are 80,000 bytes, over the 65,536 of 64 KiB, so
    // size alone refuses it.
    for (const auto& r :
         {row{"a hundred headers", headers(99, 10), 404}, row{"a hundred and one", headers(100, 10), 431},
          row{"over 64 KiB in all", headers(20, 4000), 431}}) {
        SCOPED_TRACE(r.name);
        tls_connection connection(service->port());
        ASSERT_TRUE(connection.write("GET /api/nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n" + r.extra + "\r\n"));
        auto reply = connection.read_reply();
        EXPECT_EQ(reply.status, r.status) << reply.body;
        // Checked both ways: a 431 must close the connection within two seconds, while an ordinary
        // 404 must leave it open.
        EXPECT_EQ(connection.closed_within(2s), r.status == 431);
    }
}

TEST_F(serving, a_request_refused_on_its_head_is_answered_before_its_body_and_nothing_after_it_is_read) {
    // The upstream is ready to answer, so a hidden request that got through would be recorded
    // there.
    upstream.answer(test_upstream::streaming({"never"}, 0ms));
    start();
    const std::string hidden_body = chat_body("Spend my credits").dump();
    const std::string hidden = "POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                               "Content-Length: " +
                               std::to_string(hidden_body.size()) + "\r\n\r\n" + hidden_body;
    struct row {
        const char* name;
        std::string head;
        int status;
    };
    // The first row declares far more than the 4096 bytes allowed. The second declares exactly the
    // length of the hidden request, so its framing is valid and only the origin can refuse it.
    for (const auto& r : {row{"a declared length over the limit",
                              "POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                              "Content-Length: 100000000\r\n\r\n",
                              413},
                          row{"a body from a refused origin",
                              "POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: https://evil.example\r\n"
                              "Content-Type: text/plain\r\nContent-Length: " +
                                  std::to_string(hidden.size()) + "\r\n\r\n",
                              403}}) {
        SCOPED_TRACE(r.name);
        tls_connection connection(service->port());
        ASSERT_TRUE(connection.write(r.head));
        // No body byte has been sent yet, so a service that waited for the body would fail here.
        auto reply = connection.read_reply(5s);
        EXPECT_EQ(reply.status, r.status) << reply.body;
        EXPECT_NE(reply.head.find("Connection: close"), std::string::npos) << reply.head;
        // The body that follows the answer holds a request of its own; it must never be served.
        (void)connection.write(hidden);
        EXPECT_TRUE(connection.closed_within(2s));
    }
    EXPECT_TRUE(upstream.requests().empty());
}

} // namespace
} // namespace halvera::chat::testing
