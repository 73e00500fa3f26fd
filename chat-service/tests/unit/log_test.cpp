/*
 * Checks that log_value() keeps outside text on one log line by escaping control characters and
 * Unicode line separators, and that it shortens long values without splitting a character.
 */
#include "log.hpp"

#include <gtest/gtest.h>

namespace halvera::chat {
namespace {

TEST(log_value, control_characters_are_written_as_escapes_and_text_stays_as_it_is) {
    struct row {
        std::string outside;
        std::string logged;
    };
    // The backslash is doubled so that a typed "\n" differs from an escaped newline. The row with
    // a zero byte passes its length, 14, because a plain literal would end at that byte.
    for (const auto& r : std::initializer_list<row>{
             {"req-lx2k", "req-lx2k"},
             {"a\nb\r\tc", "a\\nb\\r\\tc"},
             {"back\\slash", "back\\\\slash"},
             {std::string("nul\0bell\a del\x7f", 14), "nul\\x00bell\\x07 del\\x7f"},
             {"esc\x1b[2J", "esc\\x1b[2J"},
             {"next\xc2\x85line", "next\\u0085line"},
             {"line\xe2\x80\xa8para\xe2\x80\xa9", "line\\u2028para\\u2029"},
             {"caf\xc3\xa9 \xe2\x80\x94 ok", "caf\xc3\xa9 \xe2\x80\x94 ok"},
         }) {
        SCOPED_TRACE(r.logged);
        EXPECT_EQ(log_value(r.outside), r.logged);
    }
}

TEST(log_value, a_long_value_is_cut_before_a_whole_character) {
    EXPECT_EQ(log_value("abcdef", 4), "abcd");
    // The é takes bytes 3 and 4, so a limit of 3 would halve it and the cut moves back to 2.
    EXPECT_EQ(log_value("ab\xc3\xa9", 3), "ab");
}

} // namespace
} // namespace halvera::chat
