// Scripted mode: the client's failure cases, served from the service's real socket.
#include "service_process.hpp"
#include "test_upstream.hpp"

#include <gtest/gtest.h>

namespace halvera::chat::testing {
namespace {

using json = nlohmann::json;

// Starts the service with a script file and picks each reply by the text of the message sent. The
// bare status cases use Post directly, while the streamed ones use post_chat, which keeps the
// status and bytes received even when the connection ends early. The script has to be on disk
// before the process starts, since its path is passed as a flag.
TEST(scripted, each_request_gets_the_scripted_status_bytes_and_ending) {
    temp_dir dir;
    // "8J+Y" is the first three bytes of an emoji whose last byte follows in the next chunk.
    const std::string script = R"({"replies":[
    {"match":"CASE-429","status":429,"body":"{}"},
    {"match":"CASE-204","status":204},
    {"match":"CASE-CLOSE","chunks":["event: delta\ndata: {\"text\":\"a\"}\n\n"],"end":"close"},
    {"match":"CASE-STALL","chunks":["event: delta\ndata: {\"text\":\"b\"}\n\n"],"end":"stall","stallMs":300},
    {"match":"CASE-SPLIT","chunks":[
      {"text":"event: delta\r\ndata: {\"text\":\""},
      {"base64":"8J+Y","delayMs":30},
      {"base64":"gCJ9DQ==","delayMs":30},
      {"text":"\n\r\nevent: done\ndata: {\"servedModel\":\"s\"}","delayMs":30}]}]})";
    write_text(dir.path() / "script.json", script);
    service_setup setup;
    setup.args = {"--script", (dir.path() / "script.json").string()};
    service_process service(dir.path(), setup);
    auto client = service.client();

    auto limited = client->Post("/api/chat", chat_body("CASE-429").dump(), "application/json");
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    auto no_body = client->Post("/api/chat", chat_body("CASE-204").dump(), "application/json");
    ASSERT_TRUE(no_body);
    EXPECT_EQ(no_body->status, 204);
    EXPECT_TRUE(no_body->body.empty());

    auto closed = post_chat(*client, chat_body("CASE-CLOSE"));
    EXPECT_EQ(closed.status, 200);
    EXPECT_EQ(closed.text(), "a");

    auto started = now_ms();
    auto stalled = post_chat(*client, chat_body("CASE-STALL"));
    // post_chat returns only once the reply has ended, so the elapsed time includes the 300 ms
    // stall; the bound leaves 20 ms for timer slack.
    EXPECT_GE(now_ms() - started, 280);
    EXPECT_EQ(stalled.text(), "b");

    auto split = post_chat(*client, chat_body("CASE-SPLIT"));
    // The raw bytes are compared because parse_events splits on \n\n and this reply separates its
    // events with \r\n\r\n, so it would find none. Chunk edges fall inside the emoji and between a
    // CR and its LF.
    EXPECT_EQ(
        split.raw,
        "event: delta\r\ndata: {\"text\":\"\xf0\x9f\x98\x80\"}\r\n\r\nevent: done\ndata: {\"servedModel\":\"s\"}");

    // The request is still checked before the script answers.
    auto malformed = client->Post("/api/chat", "{", "application/json");
    EXPECT_EQ(malformed->status, 400);
}

} // namespace
} // namespace halvera::chat::testing
