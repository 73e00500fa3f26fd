/*
 * Runs the two try macros through a small chain of fallible steps and checks values, errors and
 * the order of execution. The steps struct logs each step it enters, and its sum method chains
 * them, turning string errors into wrapped_error on the way out. The last test covers result<void>
 * by itself.
 */
#include "halvera/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using halvera::result;

// An error type of a different layer, made from the text of the layer below, as the command
// bridge turns keychain errors into texts.
struct wrapped_error {
    // Explicit is enough, because result only asks that its error type be constructible from the
    // other one. The prefix makes the conversion visible in the text.
    explicit wrapped_error(std::string text) : message("wrapped: " + std::move(text)) {}
    std::string message;
};

struct steps {
    std::vector<std::string> ran;
    int evaluations = 0;

    // Returns a move-only value, so the assigning macro compiles only if it moves the value out of
    // the result.
    result<std::unique_ptr<int>, std::string> make(bool succeed, int value) {
        ++evaluations;
        ran.push_back("make " + std::to_string(value));
        if (!succeed) return halvera::unexpected{std::string("no ") + std::to_string(value)};
        return std::make_unique<int>(value);
    }

    result<void, std::string> check(bool succeed) {
        ++evaluations;
        ran.push_back("check");
        if (!succeed) return halvera::unexpected{std::string("check failed")};
        return {};
    }

    // Covers both forms of the assigning macro, declaring first and assigning to the existing
    // second. The macro builds its hidden variable's name from the line number, so two uses in one
    // scope must stand on different lines.
    result<int, wrapped_error> sum(bool first_ok, bool check_ok, bool second_ok) {
        HALVERA_TRY_ASSIGN(std::unique_ptr<int> first, make(first_ok, 1));
        HALVERA_TRY(check(check_ok));
        std::unique_ptr<int> second;
        HALVERA_TRY_ASSIGN(second, make(second_ok, 2));
        ran.push_back("sum");
        return *first + *second;
    }
};

TEST(result, the_try_helpers_pass_values_on_and_evaluate_each_step_once) {
    steps s;
    const result<int, wrapped_error> total = s.sum(true, true, true);
    ASSERT_TRUE(total);
    EXPECT_EQ(*total, 3);
    // Two make calls and one check. A macro that evaluated its argument again to read the value or
    // error would raise this count.
    EXPECT_EQ(s.evaluations, 3);
    EXPECT_EQ(s.ran, (std::vector<std::string>{"make 1", "check", "make 2", "sum"}));
}

TEST(result, the_first_failing_step_returns_its_error_and_no_later_step_runs) {
    struct case_ {
        bool first_ok, check_ok, second_ok;
        std::string error;
        std::vector<std::string> ran;
    };
    // Each case fails one step further along. The expected log ends with the failing step itself,
    // since a step is logged before it fails, and "sum" never appears.
    const std::vector<case_> cases = {
        {false, true, true, "wrapped: no 1", {"make 1"}},
        {true, false, true, "wrapped: check failed", {"make 1", "check"}},
        {true, true, false, "wrapped: no 2", {"make 1", "check", "make 2"}},
    };
    for (const case_& c : cases) {
        steps s;
        const result<int, wrapped_error> total = s.sum(c.first_ok, c.check_ok, c.second_ok);
        ASSERT_FALSE(total);
        EXPECT_EQ(total.error().message, c.error);
        EXPECT_EQ(s.ran, c.ran);
    }
}

TEST(result, a_void_result_is_success_until_made_from_a_failure) {
    const result<void> done;
    EXPECT_TRUE(done.has_value());
    const result<void> failed = halvera::fail("the disk is full");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, "the disk is full");
}

} // namespace
