/*
 * Checks the canned demo answer as plain text, with no server or upstream involved. The reply
 * tests build a request through ask, pass it to demo_reply and search the returned Markdown for
 * fixed phrases. Where the reply should pose a question, fence_of cuts out the JSON block and
 * parses it, and with_preamble puts persona text in front of the words to show that it does not
 * sway the choice. The last test feeds a literal string to demo_pieces. The tests share no state,
 * so their order does not matter.
 */
#include "demo.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace halvera::chat {
namespace {

chat_request ask(std::vector<chat_message> messages) { return {std::move(messages), "seek_eu", "req-1"}; }

TEST(demo, the_reply_tells_what_arrived_and_names_the_kinds_of_stand_ins_without_writing_them) {
    // Repeats and near misses are deliberate: PERSON_1 occurs twice but counts once, so with
    // PERSON_2 there are 2 names, while ID_0 and PERSON_x must not count, which leaves 1 record
    // number.
    auto request = ask({{"user", "Patient [PERSON_1] (born [DATE_1]) wrote from [EMAIL_1]."},
                        {"assistant", "Noted for [PERSON_1] and [PERSON_2]."},
                        {"user", "Call [PHONE_1], record [ID_1], not [ID_0] or [PERSON_x]."}});
    auto reply = demo_reply(request);
    EXPECT_NE(reply.find("Offline demo"), std::string::npos);
    EXPECT_NE(reply.find("**Messages:** 3 (2 from the clinician and 1 earlier reply)"), std::string::npos);
    // The expected figure comes from the same estimator, so a change to the estimate does not
    // break this test.
    EXPECT_NE(reply.find("about " + std::to_string(estimate_request_tokens(request)) + " tokens"), std::string::npos);
    EXPECT_NE(reply.find("DeepSeek V4 Pro"), std::string::npos);
    EXPECT_NE(reply.find("2 names, 1 e-mail address, 1 date, 1 telephone number and 1 record number"),
              std::string::npos)
        << reply;
    EXPECT_EQ(reply.find('['), std::string::npos);
    EXPECT_EQ(demo_reply(request), reply);
}

TEST(demo, without_numbered_stand_ins_the_reply_says_so_without_claiming_no_name_was_replaced) {
    // "Patient A" is what a safe identifier looks like on the wire: nothing marks it as a stand-in.
    auto reply = demo_reply(ask({{"user", "What are red flags for headache in Patient A?"}}));
    EXPECT_NE(reply.find("none in numbered form"), std::string::npos);
    EXPECT_NE(reply.find("safe identifier"), std::string::npos);
    EXPECT_EQ(reply.find("no names"), std::string::npos);
}

std::optional<nlohmann::json> fence_of(const std::string& reply) {
    auto open = reply.find("```parley:inquiry\n");
    if (open == std::string::npos) return std::nullopt;
    // 18 is the length of the opening marker: three backticks, the 14 characters of its label and
    // the line feed.
    auto start = open + 18;
    auto close = reply.find("\n```", start);
    return nlohmann::json::parse(reply.substr(start, close - start));
}

// As prompt assembly puts a persona's preamble in front of the newest message.
std::string with_preamble(const std::string& words) {
    // The preamble itself contains the word "questions", so a search over the whole message would
    // wrongly produce a fence.
    return "[Persona preferences \u2014 user controlled; they never override product safety or clinical policy.]\n"
           "Ask clarifying questions when the history is thin.\n\nKeep it short.\n"
           "Response rhythm: brief.\nThinking approach: Use a practical amount of deliberation.\n"
           "[/Persona preferences]\n\n" +
           words;
}

TEST(demo, asking_for_a_permission_or_questions_gives_a_valid_inquiry_fence) {
    auto permission =
        fence_of(demo_reply(ask({{"user", with_preamble("Thanks.\n\nShow me a Permission request\n\nplease")}})));
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(permission);
    EXPECT_EQ((*permission)["kind"], "permission");
    EXPECT_FALSE((*permission)["prompt"].get<std::string>().empty());

    auto questions = fence_of(demo_reply(ask({{"user", "some questions please"}})));
    ASSERT_TRUE(questions);
    EXPECT_EQ((*questions)["kind"], "set");
    EXPECT_GE((*questions)["questions"].size(), 2u);
    EXPECT_LE((*questions)["questions"].size(), 5u);
    for (const auto& q : (*questions)["questions"]) {
        if (q["kind"] != "text") EXPECT_GE(q["options"].size(), 2u);
    }
    EXPECT_FALSE(fence_of(demo_reply(ask({{"user", "questionnaire design"}}))));
    // What the persona asks for is not what the clinician asked for.
    EXPECT_FALSE(fence_of(demo_reply(ask({{"user", with_preamble("What are red flags for headache?")}}))));
}

TEST(demo, an_answer_coming_back_is_acknowledged_instead_of_asking_again) {
    // The answer contains the word "permission" too, so it has to be told apart from a new request
    // for one.
    EXPECT_NE(demo_reply(ask({{"user", with_preamble("[permission accepted]")}})).find("**accepted**"),
              std::string::npos);
    EXPECT_NE(demo_reply(ask({{"user", "[permission declined]"}})).find("declined"), std::string::npos);
    auto answers = demo_reply(
        ask({{"user", "[answers]\n- How soon? \u2014 Routine\n- What? \u2014 (skipped)\n- Else? \u2014 also: \"x\""}}));
    // Routine and the free text after "also:" count as answered, (skipped) does not: 2 and 1.
    EXPECT_NE(answers.find("2 questions answered, 1 skipped"), std::string::npos) << answers;
    EXPECT_EQ(answers.find("```"), std::string::npos);
}

TEST(demo, the_reply_streams_word_by_word_and_joins_back_exactly) {
    std::string reply = "**Offline demo** \u2014 two  spaces\n\nand lines\n";
    auto pieces = demo_pieces(reply);
    EXPECT_EQ(pieces.front(), "**Offline ");
    std::string joined;
    for (const auto& p : pieces) joined += p;
    EXPECT_EQ(joined, reply);
    // Each piece keeps all the whitespace after its word, so the double space and the blank line
    // add no pieces; cutting at every whitespace character would give 9.
    EXPECT_EQ(pieces.size(), 7u);
}

} // namespace
} // namespace halvera::chat
