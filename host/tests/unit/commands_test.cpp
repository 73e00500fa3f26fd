// The commands' own rules, below the bridge: keychain texts, the error line, the address filter,
// and the text conversions they rely on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halvera/core/commands.hpp"
#include "halvera/core/keychain_error.hpp"
#include "halvera/core/utf8.hpp"
#include "service_fakes.hpp"

namespace {

using halvera::keychain_error;

// Calls the command functions directly and judges them by their return values and by what a fake
// store, sink or opener recorded. The keychain texts, the address filter and the conversions are
// tables of input and expected result, each walked by one loop. Tests that need a fake build their
// own, so no state passes between them.
TEST(KeychainErrors, each_situation_has_its_exact_text) {
    const std::vector<std::pair<keychain_error, std::string>> cases = {
        {keychain_error::platform_failure("no such interface"), "Platform secure storage failure: no such interface"},
        {keychain_error::no_storage_access("prompt dismissed"),
         "Couldn't access platform secure storage: prompt dismissed"},
        {keychain_error::bad_encoding(), "Data is not UTF-8 encoded"},
        {keychain_error::too_long("user", 255), "Attribute 'user' is longer than platform limit of 255 chars"},
        {keychain_error::invalid("user", "cannot be empty"), "Attribute user is invalid: cannot be empty"},
        {keychain_error::ambiguous(3, "[a, b, c]"), "Entry is matched by 3 credentials: [a, b, c]"},
        {keychain_error::no_entry(), "No matching entry found in secure storage"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.text(), text);
}

TEST(SecretCommands, a_missing_item_is_false_for_has_and_success_for_delete_but_other_failures_pass) {
    halvera::testing::fake_secret_store store;
    EXPECT_FALSE(*halvera::secret_has(store, "a"));
    EXPECT_TRUE(halvera::secret_delete(store, "a").has_value());
    // Unlike a missing item, this failure has to come back from the delete. It must not outlast
    // it, because the set below has to succeed.
    store.next_failure = keychain_error::platform_failure("x");
    const auto deleted = halvera::secret_delete(store, "a");
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error().kind(), halvera::keychain_error_kind::platform_failure);
    ASSERT_TRUE(halvera::secret_set(store, "a", "caf\xC3\xA9").has_value());
    EXPECT_TRUE(*halvera::secret_has(store, "a"));
}

TEST(LogError, a_one_word_message_writes_exactly_prefix_word_and_one_line_break_to_stderr) {
    // Capturing has to begin before log_error writes, and fetching the text ends it.
    halvera::stderr_sink sink;
    ::testing::internal::CaptureStderr();
    halvera::log_error(sink, "word");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[halvera:webview] word\n");
}

TEST(LogError, the_message_is_written_as_received_without_truncation_or_escaping) {
    // The NUL is added as a counted string because a plain literal would be cut off there. 70000
    // characters are more than a 64 KiB buffer holds.
    const std::string message =
        std::string("line one\nline \"two\"\t\\ ") + std::string(1, '\0') + std::string(70000, 'x');
    halvera::testing::recording_sink sink;
    halvera::log_error(sink, message);
    EXPECT_EQ(sink.written, "[halvera:webview] " + message + "\n");
    EXPECT_EQ(sink.writes, 1); // one piece, so concurrent lines cannot interleave
}

TEST(OpenExternally, the_address_filter_accepts_only_mail_phone_and_web_addresses) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com", true},
        {"http://example.com/path?q=1", true},
        {"mailto:someone@example.com", true},
        {"tel:0123456", true},
        {"http://ab", true},
        {"https://a/", true},
        {"https://_x", true},
        {"https://a", false}, // \w+ then .+ needs two characters
        {"https://", false},
        {"https:///x", false},
        {"https://-x", false},
        {"tel:+4912345", false}, // '+' is not a word character
        {"mailto:", false},
        {"HTTPS://example.com", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,x", false},
        {" https://example.com", false},
        {"https://a\nb", false},
        {"https://ab\nc", true},
        {"", false},
    };
    for (const auto& [address, allowed] : cases) {
        EXPECT_EQ(halvera::address_may_open_externally(address), allowed) << address;
    }
}

TEST(OpenExternally, a_refused_address_never_reaches_the_system) {
    halvera::testing::recording_opener opener;
    EXPECT_FALSE(halvera::open_externally(opener, "javascript:alert(1)").has_value());
    EXPECT_TRUE(halvera::open_externally(opener, "mailto:a@b").has_value());
    // Only the mail address was recorded, so the refusal came before any call to the opener.
    EXPECT_EQ(opener.opened, std::vector<std::string>{"mailto:a@b"});
}

TEST(TextConversion, ill_formed_utf8_becomes_one_replacement_per_maximal_ill_formed_sequence) {
    const std::string r = "\xEF\xBF\xBD";
    // E2 82 is a good start cut short and gives one replacement. In E2 28 A1 the 28 cannot follow
    // E2, so both E2 and the stray A1 are replaced and "(" stays. The literal before "A" is split
    // because the hex escape would otherwise swallow the A.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xFF", r},
        {"a\xC3", "a" + r},
        {"\xE2\x82", r},
        {"\xE2\x82"
         "A",
         r + "A"},
        {"\xE2\x28\xA1", r + "(" + r},
        {"\xED\xA0\x80", r + r + r},         // a surrogate is not a character
        {"\xC0\xAF", r + r},                 // overlong
        {"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
        {"\xF0\x9F\x98", r},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(halvera::to_utf8_lossy(input), expected);
        // The replacement character is itself valid UTF-8, so text comes back unchanged exactly
        // when it was well formed.
        EXPECT_EQ(halvera::is_valid_utf8(input), input == expected);
    }
}

TEST(TextConversion, percent_decoding_turns_only_complete_escapes_into_bytes) {
    // In "%%41" the first percent sign lacks two hex digits and stays, then %41 becomes "A". "%e9"
    // yields a lone byte that is not valid UTF-8, so the result is not checked here.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"%41%62", "Ab"}, {"%e9", "\xE9"}, {"%4", "%4"}, {"%zz", "%zz"},
        {"a+b", "a+b"},   {"%%41", "%A"},  {"%", "%"},   {"%00", std::string(1, '\0')},
        {"%2F", "/"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(halvera::percent_decode(input), expected) << input;
}

} // namespace
