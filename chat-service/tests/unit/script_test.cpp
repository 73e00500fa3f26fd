/*
 * Parses small JSON scripts into a script_book, then checks which reply next() picks for a message
 * and which entry a parse error points to.
 */
#include "script.hpp"

#include <gtest/gtest.h>

namespace halvera::chat {
namespace {

chat_request saying(std::string text) { return {{{"user", std::move(text)}}, "seek_eu", "req-1"}; }

TEST(script, matching_replies_come_first_then_the_others_in_order_with_the_last_repeating) {
    auto book = script_book::parse(R"({"replies":[
      {"status":429},
      {"match":"FAIL-500","status":500,"body":"{}"},
      {"chunks":["event: delta\ndata: {\"text\":\"a\"}\n\n",{"base64":"8J+Y","delayMs":5},{"text":"gA=="}],"end":"close"}]})");
    ASSERT_TRUE(book) << book.error().message;
    // "hello" takes the first reply without a match. The FAIL-500 call that follows does not
    // disturb that order, so the next "hello" gets the third entry.
    EXPECT_EQ(book->next(saying("hello"))->status, 429);
    EXPECT_EQ(book->next(saying("please FAIL-500 now"))->status, 500);
    const auto* third = book->next(saying("hello"));
    EXPECT_EQ(third->end, scripted_end::close);
    ASSERT_EQ(third->chunks.size(), 3u);
    // "8J+Y" decodes to three bytes, the start of a four-byte UTF-8 character, so a chunk may end
    // inside a character.
    EXPECT_EQ(third->chunks[1].bytes, "\xf0\x9f\x98");
    EXPECT_EQ(third->chunks[1].delay_ms, 5);
    // Compares addresses: once the list is used up, the same last entry is returned again.
    EXPECT_EQ(book->next(saying("hello")), third);
}

TEST(script, a_faulty_script_names_the_entry_at_fault) {
    // Each row pairs a script with a fragment its error must contain. Indices count from zero, and
    // the empty first entry in the third row is accepted.
    for (const auto& [text, holds] : std::initializer_list<std::pair<std::string, std::string>>{
             {"[]", "replies"},
             {R"({"replies":[{"status":99}]})", "replies[0].status"},
             {R"({"replies":[{},{"chunks":[{"delayMs":1}]}]})", "replies[1].chunks[0]"},
             {R"({"replies":[{"end":"explode"}]})", "replies[0].end"},
             {R"({"replies":[{"chunks":[{"base64":"@@"}]}]})", "base64"},
         }) {
        auto book = script_book::parse(text);
        ASSERT_FALSE(book) << text;
        EXPECT_NE(book.error().message.find(holds), std::string::npos) << book.error().message;
    }
}

} // namespace
} // namespace halvera::chat
