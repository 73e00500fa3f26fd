/*
 * Checks the way from raw upstream bytes to answer text, one stage at a time.
 * upstream_event_reader turns pieces of bytes into event texts, read_completion_event folds one
 * such text after another into a completion_state and an answer string, and describe_http_failure
 * turns an HTTP status and body into a kind and a reason. The stages are tested apart, so the
 * completion tests pass event data with the "data:" prefix already gone.
 */
#include "sse.hpp"
#include "upstream.hpp"

#include <gtest/gtest.h>

namespace halvera::chat {
namespace {

// Feeds the pieces in order to one reader and copies every event view into an owned string, so the
// list does not depend on the reader's buffer.
std::vector<std::string> events_of(const std::vector<std::string>& pieces) {
    upstream_event_reader reader;
    std::vector<std::string> events;
    auto keep = [&](std::string_view e) { events.emplace_back(e); };
    for (const auto& p : pieces) EXPECT_TRUE(reader.feed(p, keep));
    // Needed for a stream that stops without a blank line: the closing "data: [DONE]" in the test
    // below has no line end at all.
    reader.finish(keep);
    return events;
}

TEST(upstream_stream, events_are_the_same_wherever_the_bytes_are_cut) {
    // Mixes CRLF, LF and bare CR line ends. The leading comment line and the event and id fields
    // must yield nothing of their own.
    const std::string stream = ": OPENROUTER PROCESSING\r\n\r\n"
                               "data: {\"a\":1}\r\n\r\n"
                               "event: message\nid: 3\ndata:{\"b\":\n"
                               "data:  2}\n\n"
                               "data: one\rdata: two\r\r"
                               "data: [DONE]";
    // Data lines of one event are joined with a line feed, and only one space after the colon is
    // dropped, so "data:  2}" keeps a space and gives " 2}".
    const std::vector<std::string> expected = {"{\"a\":1}", "{\"b\":\n 2}", "one\ntwo", "[DONE]"};
    EXPECT_EQ(events_of({stream}), expected);
    // Both bounds are inclusive, so some pieces are empty and feed must accept them. The first cut
    // visits every position, including the one between CR and LF, which must not count as two line
    // ends.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        for (std::size_t second = cut; second <= stream.size(); second += 7) {
            SCOPED_TRACE(std::to_string(cut) + "," + std::to_string(second));
            ASSERT_EQ(events_of({stream.substr(0, cut), stream.substr(cut, second - cut), stream.substr(second)}),
                      expected);
        }
    }
}

TEST(upstream_stream, an_event_beyond_the_size_limit_makes_the_stream_unusable) {
    upstream_event_reader reader(64);
    // The piece is 106 bytes against a limit of 64 and has no line end, so feed must refuse while
    // the event is still incomplete.
    EXPECT_FALSE(reader.feed("data: " + std::string(100, 'x'), [](std::string_view) {}));
}

TEST(upstream_stream, completion_chunks_give_text_model_usage_and_the_end) {
    // One state and one text are carried through all five events. The model arrives only in the
    // first and the finish reason only in the third, so later events without them must not clear
    // them.
    completion_state state;
    std::string text;
    read_completion_event(
        R"({"model":"qwen/deepseek-v4-flash","choices":[{"delta":{"role":"assistant","content":"Hi "}}]})", state,
        text);
    read_completion_event(R"({"choices":[{"delta":{"reasoning_content":"thinking...","content":"there"}}]})", state,
                          text);
    read_completion_event(R"({"choices":[{"delta":{},"finish_reason":"stop"}]})", state, text);
    read_completion_event(R"({"choices":[],"usage":{"prompt_tokens":10,"completion_tokens":"2","cost":0.5}})", state,
                          text);
    read_completion_event("[DONE]", state, text);
    EXPECT_EQ(text, "Hi there");
    EXPECT_EQ(state.served_model, "qwen/deepseek-v4-flash");
    EXPECT_EQ(state.finish_reason, "stop");
    EXPECT_TRUE(state.done_marker);
    // completion_tokens came as the string "2", not a number, so it is left out while the other
    // two figures are kept.
    EXPECT_EQ(state.usage.to_json(), (nlohmann::json{{"inputTokens", 10}, {"costUsd", 0.5}}));
    EXPECT_FALSE(state.unreadable);
    // "thinking..." is 11 bytes: reasoning is counted here but does not enter the answer text.
    EXPECT_EQ(state.reasoning_bytes, 11u);
}

TEST(upstream_stream, an_event_that_cannot_be_read_is_marked_as_such_instead_of_skipped) {
    struct row {
        const char* name;
        std::string data;
        bool unreadable;
    };
    // Unreadable means the data could not be parsed: a bad byte, a number too large for a double,
    // or JSON cut short. Well-formed JSON without any choices, even an array, does not set the
    // flag.
    for (const auto& r : std::initializer_list<row>{
             {"invalid UTF-8 in the text", "{\"choices\":[{\"delta\":{\"content\":\"caf\xe9\"}}]}", true},
             {"a number out of range", R"({"choices":[{"delta":{"content":"x"}}],"usage":{"prompt_tokens":1e999}})",
              true},
             {"half an object", R"({"choices":[{"delta":)", true},
             {"JSON that is no object", "[1,2]", false},
             {"an empty object", "{}", false},
             {"the end marker", "[DONE]", false},
         }) {
        SCOPED_TRACE(r.name);
        completion_state state;
        std::string text;
        read_completion_event(r.data, state, text);
        EXPECT_EQ(state.unreadable, r.unreadable);
    }
}

TEST(upstream_stream, an_error_object_inside_the_stream_is_kept_as_the_streams_failure) {
    completion_state state;
    std::string text;
    read_completion_event(R"({"error":{"message":"Provider returned error","code":502}})", state, text);
    ASSERT_TRUE(state.stream_error);
    EXPECT_EQ(*state.stream_error, "Provider returned error");
    // The error's code, 502, does not make it a refusal.
    EXPECT_FALSE(state.stream_error_refusal);
}

TEST(upstream_failure, statuses_map_to_kinds_and_quote_no_key) {
    const std::string key = "sk-abc123";
    struct row {
        int status;
        std::string body;
        std::string kind;
        std::string reason_holds = "";
    };
    // The status alone does not settle the kind: a 400 is normally bad-request, but the content
    // policy code in its body turns it into refused. The 401 row puts the key in the body, so the
    // check that the reason lacks it has something to catch.
    for (const auto& r : std::initializer_list<row>{
             {429, "", "rate-limited"},
             {400, R"({"error":{"message":"bad"}})", "bad-request", "Try a shorter message"},
             {404, R"({"error":"model not found"})", "bad-request", "check the model names"},
             {413, "", "bad-request"},
             {422, R"({"detail":"x"})", "bad-request"},
             {400, R"({"error":{"code":"content_policy_violation","message":"no"}})", "refused"},
             {401, R"({"error":{"message":"bad key sk-abc123"}})", "failed"},
             {403, "", "failed"},
             {402, "", "failed"},
             {500, "<html>oops</html>", "failed"},
             {503, "", "failed"},
         }) {
        SCOPED_TRACE(r.status);
        auto f = describe_http_failure(r.status, r.body, "Eden AI", key, "");
        EXPECT_EQ(to_text(f.kind), r.kind);
        EXPECT_NE(f.reason.find("HTTP " + std::to_string(r.status)), std::string::npos) << f.reason;
        EXPECT_EQ(f.reason.find(key), std::string::npos);
        EXPECT_NE(f.reason.find(r.reason_holds), std::string::npos) << f.reason;
    }
    // A wait of 0 is raised to 1 second, with the singular word, and a date in place of a number
    // falls back to "a minute".
    for (const auto& [retry_after, wait] : std::initializer_list<std::pair<std::string, std::string>>{
             {"1", "Wait 1 second, then"},
             {"0", "Wait 1 second, then"},
             {"30", "Wait 30 seconds, then"},
             {"Wed, 21 Oct 2026 07:28:00 GMT", "Wait a minute, then"}}) {
        auto f = describe_http_failure(429, "", "Eden AI", key, retry_after);
        EXPECT_NE(f.reason.find(wait), std::string::npos) << f.reason;
    }
    auto echoed =
        describe_http_failure(400, R"({"error":{"message":"unknown key sk-abc123 in header"}})", "Eden AI", key, "");
    EXPECT_EQ(echoed.reason.find(key), std::string::npos);
    // The placeholder shows that the provider's message is still quoted, with only the key
    // replaced.
    EXPECT_NE(echoed.reason.find("[key]"), std::string::npos);
}

} // namespace
} // namespace halvera::chat
