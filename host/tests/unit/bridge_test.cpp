// The command bridge: who may call, which names exist, what the grant allows, how arguments are
// decoded, and what each command answers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "halvera/core/command_bridge.hpp"
#include "halvera/core/commands.hpp"
#include "service_fakes.hpp"

namespace {

using halvera::call_source;
using halvera::command_bridge;
using json = nlohmann::json;

// The caller that passes every check on the source: the main window, its main frame and the
// private origin. Tests of refusals change one of the three at a time.
constexpr call_source page{"main", true, "halvera://app"};

// A bridge with a fake behind each service. The fakes record what reaches them, so a test can
// check both the answer the page gets and that a refused call went no further.
struct bridge_fixture : ::testing::Test {
    halvera::testing::fake_secret_store secrets;
    halvera::testing::fake_picker pickers;
    halvera::testing::recording_sink errors;
    halvera::testing::recording_opener opener;
    halvera::testing::fake_dialogs dialogs;
    // The services are given by position, in the order secrets, pickers, errors, opener, dialogs.
    // The bridge gets addresses of the members above, which therefore have to be declared before
    // it.
    command_bridge bridge{{&secrets, &pickers, &errors, &opener, &dialogs}};

    // The answer of a call that completes at once: the JSON text, or "error: " + the error text.
    std::optional<std::string> call(std::string_view command, std::string_view args_json,
                                    const call_source& source = page) {
        // Stays empty when the call has not answered by the time invoke_text returns, which a test
        // can tell apart from an answer of "null".
        std::optional<std::string> answer;
        int answers = 0;
        // The callback refers to locals of this function, so a command that answers later, such as
        // a picker, has to go through invoke_text with a callback whose targets live longer.
        bridge.invoke_text(source, command, args_json, [&](halvera::result<std::string, std::string> reply) {
            ++answers;
            answer = reply ? *reply : "error: " + reply.error();
        });
        // No answer is allowed here, a second one is not: each call may be answered once at most.
        EXPECT_LE(answers, 1);
        return answer;
    }
};

TEST_F(bridge_fixture, names_are_matched_exactly_and_unknown_ones_are_not_found) {
    EXPECT_EQ(call("secret_list", "{}"), "error: Command secret_list not found");
    EXPECT_EQ(call("Secret_Has", R"({"id":"a"})"), "error: Command Secret_Has not found");
    // The name is repeated as it was sent. The trailing space therefore shows as two spaces before
    // "not", and the empty name below leaves two after "Command".
    EXPECT_EQ(call("secret_has ", R"({"id":"a"})"), "error: Command secret_has  not found");
    EXPECT_EQ(call("", "{}"), "error: Command  not found");
    // The exact name with the same arguments gets through, so the refusals above come from the
    // name alone.
    EXPECT_EQ(call("secret_has", R"({"id":"a"})"), "false");
}

TEST_F(bridge_fixture, a_window_without_a_grant_for_the_command_is_refused_by_the_acl) {
    // Frame and origin are right here and only the window label differs, so it is the grant that
    // refuses the call.
    EXPECT_EQ(call("secret_has", R"({"id":"a"})", {"settings", true, "halvera://app"}),
              "error: Command secret_has not allowed by ACL");
    // The secret store is present and the window is "main", but the grant lists log_error alone. A
    // service being available does not by itself permit its commands.
    const command_bridge narrow({&secrets, &pickers, &errors, nullptr, nullptr},
                                {halvera::permission_grant{"main", {"log_error"}}});
    std::string answer;
    narrow.invoke_text(page, "secret_set", R"({"id":"a","value":"b"})",
                       [&](auto reply) { answer = reply ? *reply : reply.error(); });
    EXPECT_EQ(answer, "Command secret_set not allowed by ACL");
    // Both refusals came before the store was asked for anything.
    EXPECT_EQ(secrets.calls, 0);
}

TEST_F(bridge_fixture, only_the_main_frame_of_the_private_origin_may_call_and_others_learn_nothing) {
    const std::string refused = "error: Command secret_has not allowed outside the main frame of halvera://app";
    EXPECT_EQ(call("secret_has", R"({"id":"a"})", {"main", false, "halvera://app"}), refused);
    EXPECT_EQ(call("secret_has", R"({"id":"a"})", {"main", true, "https://example.com"}), refused);
    EXPECT_EQ(call("secret_has", R"({"id":"a"})", {"main", true, "halvera://app.example"}), refused);
    EXPECT_EQ(call("secret_has", R"({"id":"a"})", {"main", true, ""}), refused);
    // Not even whether a command exists.
    EXPECT_EQ(call("no_such", "{}", {"main", false, "halvera://app"}),
              "error: Command no_such not allowed outside the main frame of halvera://app");
    EXPECT_EQ(secrets.calls, 0);
}

TEST_F(bridge_fixture, a_missing_required_argument_names_the_command_and_the_key) {
    EXPECT_EQ(call("secret_has", "{}"), "error: command secret_has missing required key id");
    EXPECT_EQ(call("secret_set", R"({"id":"a"})"), "error: command secret_set missing required key value");
    EXPECT_EQ(call("secret_set", R"({"value":"v"})"), "error: command secret_set missing required key id");
    // Empty argument text counts as an object without keys: the complaint is about the missing id
    // and not about invalid JSON.
    EXPECT_EQ(call("secret_delete", ""), "error: command secret_delete missing required key id");
    // A key with a similar name does not stand in for the required one.
    EXPECT_EQ(call("log_error", R"({"msg":"x"})"), "error: command log_error missing required key message");
    // Arguments are decoded before a service is used, so a refused call leaves neither a keychain
    // access nor a log line.
    EXPECT_EQ(secrets.calls, 0);
    EXPECT_EQ(errors.writes, 0);
}

TEST_F(bridge_fixture, an_argument_of_the_wrong_type_names_key_command_and_the_decoders_reason) {
    struct wrong_case {
        std::string args;
        std::string reason;
    };
    // One case for each JSON type other than a string. Numbers and booleans are quoted with their
    // value, while null, arrays and objects are named by kind only. A null is a wrong type here
    // and not a missing key.
    const std::vector<wrong_case> cases = {
        {R"({"id":5})", "invalid type: integer `5`, expected a string"},
        {R"({"id":-5})", "invalid type: integer `-5`, expected a string"},
        {R"({"id":1.5})", "invalid type: floating point `1.5`, expected a string"},
        {R"({"id":true})", "invalid type: boolean `true`, expected a string"},
        {R"({"id":null})", "invalid type: null, expected a string"},
        {R"({"id":["a"]})", "invalid type: sequence, expected a string"},
        {R"({"id":{"a":1}})", "invalid type: map, expected a string"},
    };
    for (const wrong_case& c : cases) {
        EXPECT_EQ(call("secret_has", c.args), "error: invalid args `id` for command `secret_has`: " + c.reason)
            << c.args;
    }
    // The id is valid in this call, so the error has to name the second argument.
    EXPECT_EQ(call("secret_set", R"({"id":"a","value":7})"),
              "error: invalid args `value` for command `secret_set`: invalid type: integer `7`, expected a string");
    EXPECT_EQ(secrets.calls, 0);
}

TEST_F(bridge_fixture, arguments_that_are_not_an_object_are_refused_as_invalid) {
    // The first three are valid JSON of another type and the last does not parse at all; the page
    // gets the same text for both.
    for (const std::string_view args : {"[]", "\"id\"", "42", "{not json"}) {
        EXPECT_EQ(call("secret_has", args), "error: invalid args for command `secret_has`: expected a JSON object")
            << args;
    }
    // This command needs no arguments, yet their form is still checked, and before a panel is
    // opened.
    EXPECT_EQ(call("choose_working_folder", "[1]"),
              "error: invalid args for command `choose_working_folder`: expected a JSON object");
    EXPECT_TRUE(pickers.opened.empty());
}

TEST_F(bridge_fixture, a_secret_can_be_set_found_replaced_and_deleted_twice) {
    EXPECT_EQ(call("secret_has", R"({"id":"openai"})"), "false");
    EXPECT_EQ(call("secret_set", R"({"id":"openai","value":"first"})"), "null");
    EXPECT_EQ(call("secret_has", R"({"id":"openai"})"), "true");
    EXPECT_EQ(call("secret_set", R"({"id":"openai","value":"second"})"), "null");
    // The second secret_set replaced the value under the same service and account and did not add
    // an item beside it.
    EXPECT_EQ(secrets.items.size(), 1u);
    EXPECT_EQ((secrets.items[{"com.brightkeel.ostrandone", "openai"}]), "second");
    EXPECT_EQ(call("secret_delete", R"({"id":"openai"})"), "null");
    EXPECT_EQ(call("secret_has", R"({"id":"openai"})"), "false");
    // Deleting what is already gone answers like a real deletion, so the page may repeat the call.
    EXPECT_EQ(call("secret_delete", R"({"id":"openai"})"), "null");
}

TEST_F(bridge_fixture, the_account_is_the_id_as_given_and_extra_arguments_are_ignored) {
    // Leading and trailing spaces, the slash, the capital letter and the non-ASCII letter must all
    // arrive in the account unchanged; trimming or folding would make two different ids share one
    // item.
    EXPECT_EQ(call("secret_set", R"({"id":" Key/ü ","value":"v","extra":1})"), "null");
    EXPECT_EQ(secrets.items.count({"com.brightkeel.ostrandone", " Key/ü "}), 1u);
}

TEST_F(bridge_fixture, an_empty_id_is_refused_before_the_keychain_is_touched) {
    // The same arguments serve all three commands, because secret_has and secret_delete ignore the
    // extra value.
    for (const std::string_view command : {"secret_has", "secret_set", "secret_delete"}) {
        EXPECT_EQ(call(command, R"({"id":"","value":"v"})"), "error: Attribute user is invalid: cannot be empty")
            << command;
    }
    EXPECT_EQ(secrets.calls, 0);
}

TEST_F(bridge_fixture, stored_data_that_is_not_utf8_fails_secret_has) {
    // Placed directly in the fake's items, under the service and account the bridge looks up,
    // since JSON text could not carry these bytes through secret_set.
    secrets.items[{"com.brightkeel.ostrandone", "binary"}] = "\xff\xfe";
    EXPECT_EQ(call("secret_has", R"({"id":"binary"})"), "error: Data is not UTF-8 encoded");
}

TEST_F(bridge_fixture, keychain_failures_reach_the_page_as_their_text) {
    // A failure is set before each call, so all three commands are shown to pass the store's error
    // on, each with another kind.
    secrets.next_failure = halvera::keychain_error::no_storage_access("the collection is locked");
    EXPECT_EQ(call("secret_has", R"({"id":"a"})"),
              "error: Couldn't access platform secure storage: the collection is locked");
    secrets.next_failure = halvera::keychain_error::platform_failure("D-Bus timeout");
    EXPECT_EQ(call("secret_set", R"({"id":"a","value":"b"})"), "error: Platform secure storage failure: D-Bus timeout");
    // The number given here appears in the text as "matched by 2 credentials".
    secrets.next_failure = halvera::keychain_error::ambiguous(2, "two items");
    EXPECT_EQ(call("secret_delete", R"({"id":"a"})"), "error: Entry is matched by 2 credentials: two items");
}

TEST_F(bridge_fixture, log_error_writes_the_line_and_answers_null) {
    // The JSON escapes are decoded first: the log gets real quotes and a real line break, not
    // backslashes.
    EXPECT_EQ(call("log_error", R"({"message":"boom \"quoted\"\nnext"})"), "null");
    EXPECT_EQ(errors.written, "[halvera:webview] boom \"quoted\"\nnext\n");
    // The prefix, the message and the final newline go out in one write, so nothing else can come
    // between them.
    EXPECT_EQ(errors.writes, 1);
}

TEST_F(bridge_fixture, a_picker_answers_when_its_panel_closes_not_before) {
    std::vector<std::string> answers;
    // Collects answers in a vector that outlives the calls, because a picker's callback runs only
    // when the panel is closed.
    const auto record = [&](halvera::result<std::string, std::string> reply) {
        answers.push_back(reply ? *reply : "error: " + reply.error());
    };
    bridge.invoke_text(page, "choose_agent_executable", "", record);
    // The panel is open but undecided, so the page must still be waiting.
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(pickers.opened, std::vector{halvera::pick_kind::file});
    // Closing the panel is what completes the call; the path then arrives as a JSON string, with
    // its quotes.
    pickers.close(halvera::picked_item{halvera::picked_item::location::local_path, "/usr/bin/agent"});
    EXPECT_EQ(answers, std::vector<std::string>{R"("/usr/bin/agent")"});

    struct pick_case {
        std::optional<halvera::picked_item> picked;
        std::string answer;
    };
    // Only a local path is an answer: a cancelled panel and a remote address both give null. The
    // lone byte 0xe9 is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD, so that the answer
    // is still valid JSON. Quotes inside a path are escaped.
    const std::vector<pick_case> cases = {
        {std::nullopt, "null"}, // cancelled
        {halvera::picked_item{halvera::picked_item::location::address, "sftp://host/dir"}, "null"},
        {halvera::picked_item{halvera::picked_item::location::local_path, "/home/u/caf\xe9"},
         "\"/home/u/caf\xEF\xBF\xBD\""},
        {halvera::picked_item{halvera::picked_item::location::local_path, "/home/u/\"q\""}, R"("/home/u/\"q\"")"},
    };
    for (const pick_case& c : cases) {
        // Cleared for each case, so that the comparison below also shows that one closing gives
        // exactly one answer.
        answers.clear();
        bridge.invoke_text(page, "choose_working_folder", "{}", record);
        EXPECT_EQ(pickers.opened.back(), halvera::pick_kind::folder);
        pickers.close(c.picked);
        EXPECT_EQ(answers, std::vector<std::string>{c.answer});
    }
}

TEST_F(bridge_fixture, a_page_message_carries_the_command_and_its_arguments) {
    std::string answer;
    const auto record = [&](halvera::result<std::string, std::string> reply) {
        answer = reply ? *reply : "error: " + reply.error();
    };
    // The form in which the page posts a call: command and arguments together in one JSON object,
    // which handle_message takes apart before the usual checks.
    bridge.handle_message(page, R"({"command":"log_error","args":{"message":"m"}})", record);
    EXPECT_EQ(answer, "null");
    // Leaving out args is allowed and means no arguments, so the error comes from the command's
    // own decoding and not from the message.
    bridge.handle_message(page, R"({"command":"secret_has"})", record);
    EXPECT_EQ(answer, "error: command secret_has missing required key id");
    // Empty text, an array, a missing command, a command that is not a string, and broken JSON.
    for (const std::string_view malformed : {"", "[]", R"({"args":{}})", R"({"command":3})", "{"}) {
        // Without this the answer of the previous round could satisfy the check when a message
        // gets no answer.
        answer.clear();
        bridge.handle_message(page, malformed, record);
        EXPECT_THAT(answer, ::testing::StartsWith("error: malformed command message")) << malformed;
    }
}

TEST_F(bridge_fixture, the_facilities_open_filtered_addresses_and_show_message_boxes) {
    EXPECT_EQ(call("facility:open-externally", R"({"url":"https://example.com/a"})"), "null");
    // A file address is refused by the filter with an error, and the list below shows that the
    // opener was never given it.
    EXPECT_THAT(call("facility:open-externally", R"({"url":"file:///etc/passwd"})").value_or(""),
                ::testing::StartsWith("error: "));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.com/a"});

    std::vector<std::string> answers;
    const auto record = [&](auto reply) { answers.push_back(reply ? *reply : reply.error()); };
    // Both dialogs are open at the same time; each keeps its own callback until the test closes
    // it.
    bridge.invoke_text(page, "facility:message", R"({"message":"Restore failed"})", record);
    bridge.invoke_text(page, "facility:confirm", R"({"message":"Sure?"})", record);
    EXPECT_TRUE(answers.empty());
    // Running the stored callbacks plays the user's part. A message has nothing to report and
    // answers null, a confirmation answers with the choice, here false.
    dialogs.pending_message();
    dialogs.pending_confirmation(false);
    EXPECT_EQ(answers, (std::vector<std::string>{"null", "false"}));
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Restore failed", "Sure?"}));
    // The check of the calling frame applies to the facilities as well as to the commands.
    EXPECT_EQ(call("facility:open-externally", R"({"url":"https://x.y"})", {"main", false, "halvera://app"}),
              "error: Command facility:open-externally not allowed outside the main frame of halvera://app");
}

TEST(bridge_services, a_service_the_platform_does_not_offer_makes_its_commands_not_found) {
    halvera::testing::recording_sink errors;
    // Only the error sink is given. A null service makes its commands unknown, so the page gets
    // "not found" and the null pointer is never used.
    const command_bridge bridge({nullptr, nullptr, &errors, nullptr, nullptr});
    std::vector<std::string> answers;
    const auto record = [&](auto reply) { answers.push_back(reply ? *reply : reply.error()); };
    bridge.invoke_text(page, "secret_has", R"({"id":"a"})", record);
    bridge.invoke_text(page, "choose_working_folder", "{}", record);
    bridge.invoke_text(page, "facility:confirm", R"({"message":"m"})", record);
    bridge.invoke_text(page, "log_error", R"({"message":"m"})", record);
    EXPECT_EQ(answers,
              (std::vector<std::string>{"Command secret_has not found", "Command choose_working_folder not found",
                                        "Command facility:confirm not found", "null"}));
}

TEST_F(bridge_fixture, each_command_runs_on_its_own_service_alone_and_is_not_found_without_it) {
    // Which member of command_services each call needs; a call that reached for another one
    // would dereference a service the platform does not offer.
    struct need_case {
        std::string_view command;
        std::string_view args;
        halvera::command_services only;
    };
    // One row for each command, with all members of command_services null except the one it needs.
    // A command added to the bridge needs a row here to be covered.
    const std::vector<need_case> cases = {
        {"secret_has", R"({"id":"a"})", {.secrets = &secrets}},
        {"secret_set", R"({"id":"a","value":"b"})", {.secrets = &secrets}},
        {"secret_delete", R"({"id":"a"})", {.secrets = &secrets}},
        {"log_error", R"({"message":"m"})", {.errors = &errors}},
        {"choose_agent_executable", "{}", {.pickers = &pickers}},
        {"choose_working_folder", "{}", {.pickers = &pickers}},
        {"facility:open-externally", R"({"url":"https://example.com/a"})", {.opener = &opener}},
        {"facility:message", R"({"message":"m"})", {.dialogs = &dialogs}},
        {"facility:confirm", R"({"message":"m"})", {.dialogs = &dialogs}},
    };
    const halvera::command_services all{&secrets, &pickers, &errors, &opener, &dialogs};
    for (const need_case& c : cases) {
        std::vector<std::string> answers;
        const auto record = [&](auto reply) { answers.push_back(reply ? *reply : "error: " + reply.error()); };

        const command_bridge alone(c.only);
        // offers has to agree with what invoke_text does: true here, where the service is present,
        // and false below, where it is missing.
        EXPECT_TRUE(alone.offers(c.command)) << c.command;
        alone.invoke_text(page, c.command, c.args, record);
        // A picker or a dialog answers only when it is closed, so any that the call opened is
        // closed here. A cancelled pick counts as success, with the answer null.
        if (pickers.pending) pickers.close(std::nullopt);
        // The stored callback is taken out before it runs, so the next round does not find it and
        // call it a second time with its answers already gone.
        if (dialogs.pending_message) std::exchange(dialogs.pending_message, nullptr)();
        if (dialogs.pending_confirmation) std::exchange(dialogs.pending_confirmation, nullptr)(true);
        // Fatal, because the next line reads the first answer.
        ASSERT_EQ(answers.size(), 1u) << c.command;
        EXPECT_THAT(answers[0], ::testing::Not(::testing::StartsWith("error: "))) << c.command;

        // Every other service present, its own missing.
        halvera::command_services without = all;
        // The one service set in this row is removed from the full set, so the refusal that
        // follows can only come from its absence.
        if (c.only.secrets) without.secrets = nullptr;
        if (c.only.pickers) without.pickers = nullptr;
        if (c.only.errors) without.errors = nullptr;
        if (c.only.opener) without.opener = nullptr;
        if (c.only.dialogs) without.dialogs = nullptr;
        const command_bridge lacking(without);
        EXPECT_FALSE(lacking.offers(c.command)) << c.command;
        answers.clear();
        lacking.invoke_text(page, c.command, c.args, record);
        // The answer is the same as for a name that does not exist, and the other four services do
        // not make up for the missing one.
        EXPECT_EQ(answers, std::vector<std::string>{"error: Command " + std::string(c.command) + " not found"});
    }
}

TEST(bridge_grant, the_default_grant_gives_window_main_exactly_the_six_commands) {
    const halvera::permission_grant grant = halvera::default_permission_grant();
    EXPECT_EQ(grant.window_label, "main");
    // The order is compared too, and an added command fails this test until it is listed here. The
    // facility names are not part of the grant.
    EXPECT_THAT(grant.commands, ::testing::ElementsAre("secret_has", "secret_set", "secret_delete", "log_error",
                                                       "choose_agent_executable", "choose_working_folder"));
}

} // namespace
