/*
 * Checks parse_chat_request(), which turns a JSON body into a chat_request or an error with a
 * reason, and the token estimate made from such a request. Accepted bodies are compared field by
 * field; refused ones go through a table that pairs each body with a fragment of the expected
 * reason.
 */
#include "chat_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace halvera::chat {
namespace {

TEST(chat_request, a_well_formed_request_keeps_its_messages_in_order_and_drops_turn_ids) {
    // Only the first message carries a turnId, so the field is shown to be optional.
    auto parsed = parse_chat_request(
        R"({"messages":[{"role":"user","content":"Hi","turnId":"turn-local-1"},{"role":"assistant","content":"Hello"}],)"
        R"("modelId":"seek_eu","requestId":"req-lx2k"})");
    ASSERT_TRUE(parsed) << parsed.error().message;
    ASSERT_EQ(parsed->messages.size(), 2u);
    EXPECT_EQ(parsed->messages[0].role, "user");
    EXPECT_EQ(parsed->messages[1].content, "Hello");
    EXPECT_EQ(parsed->model_id, "seek_eu");
    EXPECT_EQ(parsed->request_id, "req-lx2k");
}

TEST(chat_request, an_empty_message_list_is_a_valid_request) {
    EXPECT_TRUE(parse_chat_request(R"({"messages":[],"modelId":"gemini_eu","requestId":"req-1"})"));
}

TEST(chat_request, malformed_bodies_are_refused_with_a_reason_naming_the_fault) {
    struct bad {
        std::string body;
        std::string reason_holds;
    };
    // The brackets are balanced, so depth is the only syntax fault. A parser that recursed once
    // per level could run out of stack here instead of returning an error.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Reasons carry the index of the faulty message: in the row where the second message lacks
    // content, it is messages[1]. The byte \xff can never occur in UTF-8, so that body fails as
    // JSON before its fields are looked at.
    for (const auto& b : std::initializer_list<bad>{
             {"", "empty"},
             {"{\"messages\":", "not valid JSON"},
             {"[1,2]", "JSON object"},
             {R"({"modelId":"seek_eu","requestId":"r"})", "messages must be a list"},
             {R"({"messages":{},"modelId":"seek_eu","requestId":"r"})", "messages must be a list"},
             {R"({"messages":[1],"modelId":"seek_eu","requestId":"r"})", "messages[0] must be an object"},
             {R"({"messages":[{"role":"tool","content":"x"}],"modelId":"seek_eu","requestId":"r"})",
              "messages[0].role"},
             {R"({"messages":[{"role":"user","content":"x"},{"role":"user"}],"modelId":"seek_eu","requestId":"r"})",
              "messages[1].content"},
             {R"({"messages":[{"role":"user","content":"x","turnId":7}],"modelId":"seek_eu","requestId":"r"})",
              "turnId"},
             {R"({"messages":[],"modelId":3,"requestId":"r"})", "modelId must be a text"},
             {R"({"messages":[],"modelId":"gpt-5","requestId":"r"})", "not a model of the catalogue"},
             {R"({"messages":[],"modelId":"eden-care","requestId":"r"})", "not a model of the catalogue"},
             {R"({"messages":[],"modelId":"seek_eu"})", "requestId"},
             {R"({"messages":[],"modelId":"seek_eu","requestId":""})", "requestId"},
             {"{\"messages\":[{\"role\":\"user\",\"content\":\"\xff\"}],\"modelId\":\"seek_eu\",\"requestId\":\"r\"}",
              "not valid JSON"},
             {deep, "nested too deeply"},
         }) {
        // Cut to 80 characters because the deeply nested body is 200,000 long.
        SCOPED_TRACE(b.body.substr(0, 80));
        auto parsed = parse_chat_request(b.body);
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(b.reason_holds), std::string::npos) << parsed.error().message;
    }
}

TEST(chat_request, the_token_estimate_counts_utf16_units_like_the_client) {
    // Ten units give 3, in line with four units to a token, rounded up.
    EXPECT_EQ(estimate_tokens("0123456789"), 3u);
    EXPECT_EQ(utf16_length("\xc3\xa9"), 1u);         // é: one unit
    // Four UTF-8 bytes but two units, so counting either bytes or characters would give a
    // different number.
    EXPECT_EQ(utf16_length("\xf0\x9f\x98\x80"), 2u); // an emoji: a surrogate pair
    chat_request request{{{"user", "0123456789"}, {"assistant", ""}}, "seek_eu", "r"};
    // Each message adds 4 to the estimate of its text, even when that is empty: 3 + 4 + 0 + 4 =
    // 11.
    EXPECT_EQ(estimate_request_tokens(request), 3u + 4u + 0u + 4u);
}

} // namespace
} // namespace halvera::chat
