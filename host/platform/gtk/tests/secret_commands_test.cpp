// The secret commands as the page meets them: through the command bridge, with the libsecret
// store, against a real Secret Service (tests/support/secret-service.sh gives each run its own
// gnome-keyring-daemon on a private session bus).

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "halvera/core/command_bridge.hpp"
#include "halvera/core/commands.hpp"
#include "halvera/gtk/secret_store.hpp"

namespace {

using halvera::call_source;
using halvera::command_bridge;

// What one command answered. A call fills one of the two, so a test that expects an error can also
// check that value stayed empty.
struct answer {
    std::optional<std::string> value; // JSON text
    std::optional<std::string> error;
};

// Both switches count as on when the variable exists at all, even with an empty value.
bool in_private_secret_service() { return std::getenv("HALVERA_SECRET_SERVICE_SESSION") != nullptr; }
bool without_secret_service() { return std::getenv("HALVERA_EXPECT_NO_SECRET_SERVICE") != nullptr; }

class secret_commands : public ::testing::Test {
protected:
    // Never the user's own keyring: either the wrapper's private one, or none at all.
    void SetUp() override {
        // In a session without a Secret Service only the test for that situation runs, and
        // everything else is skipped. In the private session below it is the other way round.
        if (without_secret_service()) {
            if (!is_unreachable_case()) GTEST_SKIP() << "needs a Secret Service";
            return;
        }
        // A fatal failure in SetUp keeps the test body from running, so a run outside the wrapper
        // stops before a command can reach a keyring.
        ASSERT_TRUE(in_private_secret_service()) << "run through tests/support/secret-service.sh";
        if (is_unreachable_case()) GTEST_SKIP() << "needs a session without a Secret Service";
    }

    // The test's name decides which session it belongs to: a test that needs the service to be
    // absent must start with "without_", and no other test may.
    static bool is_unreachable_case() {
        return std::string_view(::testing::UnitTest::GetInstance()->current_test_info()->name())
            .starts_with("without_");
    }

    // Sends one command as the main window's page and returns its answer. The callback writes to
    // locals of this function, so this only works for commands that answer before invoke_text
    // returns; the check after the call makes a late or absent answer a failure.
    answer call(std::string_view command, std::string_view args) {
        answer got;
        bool answered = false;
        bridge.invoke_text(page, command, args, [&](halvera::result<std::string, std::string> outcome) {
            answered = true;
            if (outcome) {
                got.value = outcome.value();
            } else {
                got.error = outcome.error();
            }
        });
        EXPECT_TRUE(answered) << command << " did not answer before returning";
        return got;
    }

    // The test's own name is part of the id, so tests that share one keyring do not meet each
    // other's items.
    static std::string id_for(const ::testing::TestInfo* test) { return std::string("halvera-test-") + test->name(); }

    // Declared before the bridge, which is given its address: members are built in this order and
    // destroyed in reverse, so the store outlives its user.
    halvera::gtk::libsecret_store store;
    command_bridge bridge{halvera::command_services{.secrets = &store}};
    call_source page{.window_label = "main", .is_main_frame = true, .origin = "halvera://app"};
};

// What another program may have left in the keychain under our service: raw bytes, any encoding.
void store_raw_bytes(const std::string& account, std::string_view bytes) {
    // The schema name is left out of the match, so an item is found by its service and account
    // alone, whichever schema it was stored with. The entry with a null name ends the attribute
    // list.
    static const SecretSchema any_schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    // The length is passed explicitly, so the bytes need no terminator and are not read as text.
    SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_binary_sync(&any_schema, SECRET_COLLECTION_DEFAULT, "raw bytes", value, nullptr, &error,
                                          "service", "com.brightkeel.ostrandone", "account", account.c_str(), nullptr);
    // Released before the assertion, because a failed ASSERT_TRUE returns from this function at
    // once.
    secret_value_unref(value);
    ASSERT_TRUE(stored) << (error ? error->message : "no error");
}

TEST_F(secret_commands, a_secret_exists_from_its_set_until_its_delete_and_deleting_twice_is_no_error) {
    const std::string args = R"({"id":")" + id_for(::testing::UnitTest::GetInstance()->current_test_info()) + R"("})";
    // The closing brace is cut off and the value appended, so {"id":"x"} becomes
    // {"id":"x","value":"sk-first"}.
    const std::string set_args = args.substr(0, args.size() - 1) + R"(,"value":"sk-first"})";

    EXPECT_EQ(call("secret_has", args).value, "false");
    EXPECT_EQ(call("secret_set", set_args).value, "null");
    EXPECT_EQ(call("secret_has", args).value, "true");
    EXPECT_EQ(call("secret_delete", args).value, "null");
    EXPECT_EQ(call("secret_has", args).value, "false");
    // The whole answer is kept this time, to show that deleting an absent item gives a value and
    // no error beside it.
    const answer second_delete = call("secret_delete", args);
    EXPECT_EQ(second_delete.value, "null");
    EXPECT_EQ(second_delete.error, std::nullopt);
}

TEST_F(secret_commands, setting_twice_keeps_only_the_second_value_in_one_item) {
    const std::string id = id_for(::testing::UnitTest::GetInstance()->current_test_info());
    EXPECT_EQ(call("secret_set", R"({"id":")" + id + R"(","value":"first"})").value, "null");
    EXPECT_EQ(call("secret_set", R"({"id":")" + id + R"(","value":"second ✓"})").value, "null");

    // Read back below the bridge, which never lets a secret out: one item, the second value.
    auto stored = store.read(halvera::keychain_service, id);
    // A fatal check, because value() below may only be read when the store returned one.
    ASSERT_TRUE(stored) << stored.error().text();
    EXPECT_EQ(stored.value(), "second ✓");
}

TEST_F(secret_commands, stored_data_that_is_not_utf8_is_reported_instead_of_found) {
    const std::string id = id_for(::testing::UnitTest::GetInstance()->current_test_info());
    // Six bytes: 0xff and 0xfe, which occur nowhere in valid UTF-8, then a space and "key".
    store_raw_bytes(id, std::string_view("\xff\xfe key", 6));

    const answer has = call("secret_has", R"({"id":")" + id + R"("})");
    EXPECT_EQ(has.value, std::nullopt);
    EXPECT_EQ(has.error, "Data is not UTF-8 encoded");
    // The item is still there to be replaced or deleted.
    EXPECT_EQ(call("secret_delete", R"({"id":")" + id + R"("})").value, "null");
    EXPECT_EQ(call("secret_has", R"({"id":")" + id + R"("})").value, "false");
}

TEST_F(secret_commands, ids_the_keychain_cannot_hold_are_refused_without_touching_it) {
    struct refused {
        std::string args;
        std::string error;
    };
    const refused cases[] = {
        {R"({"id":""})", "Attribute user is invalid: cannot be empty"},
        // A NUL would cut the account short and address the item of another id.
        {R"({"id":"halvera-test-nul\u0000tail"})", "Attribute user is invalid: cannot contain a NUL character"},
    };
    // Each bad id goes through all three commands, since each of them has to refuse it by itself
    // and with the same text.
    for (const refused& c : cases) {
        for (const char* command : {"secret_has", "secret_delete"}) {
            EXPECT_EQ(call(command, c.args).error, c.error) << command << " " << c.args;
        }
        const std::string set_args = c.args.substr(0, c.args.size() - 1) + R"(,"value":"v"})";
        EXPECT_EQ(call("secret_set", set_args).error, c.error) << set_args;
    }
    // The part before the NUL is a valid id. Had the refused secret_set been cut short there, this
    // item would now exist.
    EXPECT_EQ(call("secret_has", R"({"id":"halvera-test-nul"})").value, "false");
}

TEST_F(secret_commands, setting_without_a_value_names_the_missing_key) {
    EXPECT_EQ(call("secret_set", R"({"id":"halvera-test-no-value"})").error,
              "command secret_set missing required key value");
    // The refused call must not have left an item behind, not even an empty one.
    EXPECT_EQ(call("secret_has", R"({"id":"halvera-test-no-value"})").value, "false");
}

// Run by its own CTest entry, with the session bus address pointing at nothing.
TEST_F(secret_commands, without_a_reachable_secret_service_the_commands_say_so) {
    // Only the start of the text is compared; what follows it is the detail of the failure, which
    // this test leaves open.
    const std::string prefix = "Couldn't access platform secure storage: ";
    for (const char* command : {"secret_has", "secret_delete"}) {
        const answer got = call(command, R"({"id":"halvera-test-unreachable"})");
        // Fatal, because the next line dereferences the error.
        ASSERT_TRUE(got.error) << command;
        EXPECT_EQ(got.error->substr(0, prefix.size()), prefix) << *got.error;
    }
    const answer set = call("secret_set", R"({"id":"halvera-test-unreachable","value":"v"})");
    ASSERT_TRUE(set.error);
    EXPECT_EQ(set.error->substr(0, prefix.size()), prefix) << *set.error;
}

} // namespace
