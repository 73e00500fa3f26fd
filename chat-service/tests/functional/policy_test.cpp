// Who may ask the service what: the private origin and configured origins only, JSON bodies
// only, bounded bodies, and a reason with every refusal.
#include "service_process.hpp"
#include "test_upstream.hpp"
#include "tls_connection.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace halvera::chat::testing {
namespace {

using json = nlohmann::json;
using namespace std::string_literals;

// Each test runs against its own service, which allows one extra origin and bodies of up to 4096
// bytes. The upstream records what reaches it, so a test can see not only that a request was
// refused but also that nothing was passed on.
class policy : public ::testing::Test {
protected:
    void SetUp() override {
        upstream.answer(test_upstream::streaming({"ok"}, std::chrono::milliseconds(0)));
        service_setup setup;
        setup.config = {{"upstreams", {{"eden", {{"baseUrl", upstream.base_url()}, {"key", "sk-policy"}}}}},
                        {"limits", {{"maxBodyBytes", 4096}}}};
        setup.args = {"--allow-origin", "http://127.0.0.1:5173"};
        service = std::make_unique<service_process>(dir.path(), setup);
        client = service->client();
    }

    // Members are destroyed in reverse order: first the client, then the service, then the
    // upstream it talks to and the directory it runs in. Moving the directory or the upstream
    // below the service would pull them away while it still runs.
    temp_dir dir;
    test_upstream upstream;
    std::unique_ptr<service_process> service;
    std::unique_ptr<httplib::SSLClient> client;
};

struct exchange {
    const char* name;
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;
    int status;
    std::string allowed_origin; // expected Access-Control-Allow-Origin, "" for none
};

TEST_F(policy, origins_content_types_and_bodies_are_answered_as_the_rules_say) {
    const std::string chat = chat_body("Hello").dump();
    const httplib::Headers json_type = {{"Content-Type", "application/json"}};
    // Takes the headers by value, so adding an Origin for one row leaves the shared json_type
    // unchanged for the others.
    auto with = [](httplib::Headers h, std::string name, std::string value) {
        h.emplace(std::move(name), std::move(value));
        return h;
    };
    // Each row differs from an acceptable request in one respect. A sandboxed page sends the
    // origin null, and the look-alike begins with the private origin, so a comparison by prefix
    // would let it in. A request without an Origin is served but gets no allow header. The
    // oversized body is 8000 spaces before a valid chat, still correct JSON, so its size alone can
    // be the ground for refusal. The connection test without a body needs no content type, so it
    // gets as far as 403 and not 415.
    const std::vector<exchange> cases = {
        {"preflight from the private origin",
         "OPTIONS",
         "/api/chat",
         {{"Origin", "halvera://app"},
          {"Access-Control-Request-Method", "POST"},
          {"Access-Control-Request-Headers", "content-type,x-halvera-experience"}},
         "",
         204,
         "halvera://app"},
        {"preflight from a configured origin",
         "OPTIONS",
         "/api/local-models/select",
         {{"Origin", "http://127.0.0.1:5173"}, {"Access-Control-Request-Method", "POST"}},
         "",
         204,
         "http://127.0.0.1:5173"},
        {"preflight from a web page",
         "OPTIONS",
         "/api/chat",
         {{"Origin", "https://evil.example"}, {"Access-Control-Request-Method", "POST"}},
         "",
         403,
         ""},
        {"probe from the private origin",
         "GET",
         "/api/chat?probe=1",
         {{"Origin", "halvera://app"}},
         "",
         200,
         "halvera://app"},
        {"probe from a web page", "GET", "/api/chat?probe=1", {{"Origin", "https://evil.example"}}, "", 403, ""},
        {"chat from a sandboxed page", "POST", "/api/chat", with(json_type, "Origin", "null"), chat, 403, ""},
        {"chat from a look-alike origin", "POST", "/api/chat", with(json_type, "Origin", "halvera://app.evil"), chat,
         403, ""},
        {"chat without an origin", "POST", "/api/chat", json_type, chat, 200, ""},
        {"chat as JSON with a charset",
         "POST",
         "/api/chat",
         {{"Content-Type", "application/json; charset=utf-8"}},
         chat,
         200,
         ""},
        {"chat as plain text", "POST", "/api/chat", {{"Content-Type", "text/plain"}}, chat, 415, ""},
        {"chat as a form", "POST", "/api/chat", {{"Content-Type", "application/x-www-form-urlencoded"}}, chat, 415, ""},
        {"selection as plain text",
         "POST",
         "/api/local-models/select",
         {{"Content-Type", "text/plain"}},
         "{}",
         415,
         ""},
        {"connection test without a body", "POST", "/api/chat?test=deepseek", {}, "", 403, ""},
        {"connection test with a text body",
         "POST",
         "/api/chat?test=eden",
         {{"Content-Type", "text/plain"}},
         "x",
         415,
         ""},
        {"malformed chat body", "POST", "/api/chat", json_type, "{\"messages\":[", 400, ""},
        {"chat body over the limit", "POST", "/api/chat", json_type, std::string(8000, ' ') + chat, 413, ""},
        {"setup body that is not JSON", "POST", "/api/local-runtimes/setup", json_type, "launch", 400, ""},
        {"unknown address", "GET", "/api/nothing", {}, "", 404, ""},
        {"chat without the probe flag", "GET", "/api/chat", {}, "", 400, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Request req;
        req.method = c.method;
        req.path = c.path;
        req.headers = c.headers;
        req.body = c.body;
        if (!c.body.empty() && !req.has_header("Content-Type")) req.headers.emplace("Content-Type", "");
        auto res = client->send(req);
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, c.status) << res->body;
        // An absent header reads as an empty string, so the rows that expect "" also check that a
        // refused origin is not echoed back.
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowed_origin);
        if (c.status >= 400) {
            auto reply = json::parse(res->body, nullptr, false);
            ASSERT_TRUE(reply.is_object()) << res->body;
            // The connection test gives its explanation under reason, the other refusals under
            // error. If neither is present the lookup yields null, and the next check fails
            // without throwing.
            auto reason = reply.contains("error") ? reply["error"] : reply["reason"];
            EXPECT_TRUE(reason.is_string() && !reason.get<std::string>().empty()) << res->body;
        }
        // A browser holds back a request with a header of its own unless the preflight reply lists
        // that header, so allowing the origin would not be enough by itself.
        if (c.method == "OPTIONS" && c.status == 204) {
            EXPECT_NE(res->get_header_value("Access-Control-Allow-Headers").find("x-halvera-experience"),
                      std::string::npos);
            EXPECT_NE(res->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
        }
    }
    // Only the two chats that were let through reached the upstream.
    EXPECT_EQ(upstream.requests().size(), 2u);
}

TEST_F(policy, a_refused_request_leaves_the_upstream_untouched) {
    httplib::Headers headers = {{"Origin", "https://evil.example"}};
    // The chat body is complete and valid, which leaves the origin as the one thing that can lead
    // to a refusal.
    auto reply = post_chat(*client, chat_body("Spend my credits"), headers);
    EXPECT_EQ(reply.status, 403);
    EXPECT_TRUE(upstream.requests().empty());
}

TEST_F(policy, an_origin_is_compared_whole_so_that_nothing_after_a_nul_goes_unseen) {
    struct row {
        const char* name;
        std::string origin_lines;
        int status;
    };
    // The s suffix keeps the full length of the second literal. Without it the string would end at
    // the NUL, and the row would send just the private origin instead of the longer value.
    const std::vector<row> rows = {
        {"the private origin", "Origin: halvera://app\r\n", 200},
        {"the private origin, a NUL and more", "Origin: halvera://app\0.evil.example\r\n"s, 403},
        {"the private origin and a second Origin", "Origin: halvera://app\r\nOrigin: https://evil.example\r\n", 403},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Written to the socket as raw bytes, so the NUL and the repeated header reach the service
        // exactly as they stand, with no HTTP client in between to reject or tidy them.
        const raw_reply res = send_in_one_piece(
            service->port(), "GET /api/chat?probe=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + r.origin_lines + "\r\n");
        EXPECT_EQ(res.status, r.status) << res.body;
    }
}

TEST_F(policy, outside_values_cannot_forge_a_line_of_the_log) {
    // In the path %0A decodes to a line feed and %5B, %5D and %20 to brackets and a space. Logged
    // as decoded, the text would begin a new line that looks like one of the service's own.
    const raw_reply path = send_in_one_piece(
        service->port(), "GET /api/nothing%0A%5Bchat-service%5D%20forged-path HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(path.status, 404);
    // A bare carriage return inside the header value is the second way to break a line; some
    // viewers treat it as a line end.
    const raw_reply origin =
        send_in_one_piece(service->port(), "GET /api/chat?probe=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                           "Origin: https://evil.example\r[chat-service] forged-origin\r\n\r\n");
    EXPECT_EQ(origin.status, 403);
    auto body = chat_body("Hello");
    // The request id travels as JSON escapes and turns back into a real line feed and the line
    // separator U+2028 once the service has parsed it. The chat itself is valid and is served with
    // 200.
    body["requestId"] = "req-1\n[chat-service] forged-id\u2028[chat-service] forged-separator";
    EXPECT_EQ(post_chat(*client, body).status, 200);

    const std::string log = service->log();
    // The values have to be in the log in escaped form, with a backslash and a letter in place of
    // the control character. Dropping them altogether would satisfy the loop below but fail here.
    for (const char* escaped : {"nothing\\n[chat-service] forged-path", "evil.example\\r[chat-service] forged-origin",
                                "req-1\\n[chat-service] forged-id\\u2028[chat-service] forged-separator"}) {
        EXPECT_NE(log.find(escaped), std::string::npos) << escaped << " is not in the log:\n" << log;
    }
    std::size_t start = 0;
    while (start < log.size()) {
        // The log is cut at carriage returns as well as line feeds, because either could start a
        // forged line. Calling rfind with position 0 tests only the beginning of each line, so the
        // same text in the middle of a line is allowed.
        auto end = log.find_first_of("\r\n", start);
        if (end == std::string::npos) end = log.size();
        EXPECT_NE(log.substr(start, end - start).rfind("[chat-service] forged", 0), 0u) << log;
        start = end + 1;
    }
}

TEST_F(policy, a_body_sent_in_chunks_is_refused_since_its_size_cannot_be_checked_before_it_is_read) {
    // Twice the 4096-byte limit; a body without a length would be kept whole however large it grew.
    std::string body = chat_body("Hello").dump() + std::string(8 * 1024, ' ');
    std::ostringstream request;
    request << "POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            << "Transfer-Encoding: chunked\r\n\r\n";
    // Each chunk is its size in hexadecimal, a line end, the data and another line end; a full
    // piece of 1024 bytes is announced as 400. substr shortens the last piece by itself, and the
    // chunk of size 0 after the loop ends the body.
    for (std::size_t at = 0; at < body.size(); at += 1024) {
        const std::string piece = body.substr(at, 1024);
        request << std::hex << piece.size() << "\r\n" << piece << "\r\n";
    }
    request << "0\r\n\r\n";
    const raw_reply res = send_in_one_piece(service->port(), request.str());
    // 411 asks for a length, where 413 would mean that the service had counted the bytes. The
    // trailing spaces keep the body valid JSON, so its content gives no ground for refusal.
    EXPECT_EQ(res.status, 411) << res.body;
    EXPECT_NE(json::parse(res.body, nullptr, false).value("error", "").find("Content-Length"), std::string::npos);
    EXPECT_TRUE(upstream.requests().empty());
}

TEST_F(policy, a_request_hidden_in_the_body_of_a_refused_one_is_never_answered) {
    // A page may post any text as a form-like body; if the refusal left that body unread on the
    // connection, it would be read next as a request of its own, one that carries no Origin.
    auto inner = chat_body("Spend my credits").dump();
    // A complete chat request with an exact Content-Length and no Origin. Were it read as a
    // request of its own, it would be accepted and would show up at the upstream.
    const std::string hidden = "POST /api/chat HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                               "Content-Length: " +
                               std::to_string(inner.size()) + "\r\n\r\n" + inner;
    struct refusal {
        const char* name;
        httplib::Headers headers;
        int status;
    };
    // Both rows post the text as text/plain, so the first one also shows the order of the checks:
    // a foreign origin gives 403 before the content type could give 415.
    for (const auto& r : {refusal{"another origin", {{"Origin", "https://evil.example"}}, 403},
                          refusal{"a body that is not JSON", {}, 415}}) {
        SCOPED_TRACE(r.name);
        // The client must not close the connection itself after the reply, or the hidden request
        // would have no chance to be read and the test would prove nothing.
        client->set_keep_alive(true);
        auto res = client->Post("/api/chat", r.headers, hidden, "text/plain");
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        EXPECT_EQ(res->status, r.status);
        // The connection stays open a moment, long enough for a hidden request to be served.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Closing here makes the next row begin on a new connection, with nothing left over from
        // this one.
        client->stop();
        EXPECT_TRUE(upstream.requests().empty());
    }
}

} // namespace
} // namespace halvera::chat::testing

namespace halvera::chat::testing {
namespace {

TEST(port, a_second_service_cannot_take_a_port_that_one_already_serves) {
    temp_dir dir;
    // The two services have separate directories, so the port is the one thing they compete for.
    service_process first(dir.path() / "a", {});
    service_setup second;
    second.args = {"--port", std::to_string(first.port())};
    try {
        // The constructor is expected to throw when the service does not come up, with the
        // service's own complaint in the message. If it returns, FAIL records the failure, since
        // the catch block would never run.
        service_process taken(dir.path() / "b", second);
        FAIL() << "a second service bound port " << first.port();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is in use"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace halvera::chat::testing
