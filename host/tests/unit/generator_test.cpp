// The generator: finding inline scripts, placing keys in the perfect-hash map, and refusing an
// entry document the policy could not serve.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "halvera/core/asset_table.hpp"
#include "halvera/core/perfect_hash.hpp"
#include "html_scripts.hpp"
#include "table_writer.hpp"

namespace {

// Tests the generator at two levels. The script finder and the key placement are called
// in-process, and the placement is then read back through asset_table, so writer and reader must
// agree on the hash. The refusals are tested by running the built generator through a shell and
// looking at its exit status together with its printed message.
TEST(InlineScripts, only_script_elements_without_src_count_and_their_text_is_kept_exactly) {
    struct html_case {
        std::string html;
        std::vector<std::string> scripts;
    };
    // An empty element counts as one script with empty text, while an unclosed one counts as none.
    // The end tag may differ in case and hold a space, and a longer name such as "scripts" does
    // not match.
    const std::vector<html_case> cases = {
        {"<script>a()</script>", {"a()"}},
        {"<SCRIPT>a()</Script >", {"a()"}},
        {"<script>\n  a();\n</script>", {"\n  a();\n"}},
        {"<script type=\"module\">import x from '/x.js'</script>", {"import x from '/x.js'"}},
        {"<script src=\"/a.js\"></script><script>b()</script>", {"b()"}},
        {"<script type=module crossorigin src=/a.js></script>", {}},
        {"<script data-x=\"a>b\" src='/a.js'></script>", {}}, // '>' inside a quoted value
        {"<script data-src=\"/a.js\">c()</script>", {"c()"}}, // data-src is not src
        {"<!-- <script>hidden()</script> --><script>d()</script>", {"d()"}},
        {"<scripts>no</scripts><noscript>no</noscript>", {}},
        {"<script>if (a < b && c > d) e('</scr' + 'ipt>')</script>", {"if (a < b && c > d) e('</scr' + 'ipt>')"}},
        {"<script></script>", {""}},
        {"<script>unclosed()", {}},
    };
    for (const html_case& c : cases) {
        const auto found = embed_assets::inline_scripts(c.html);
        EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), c.scripts) << c.html;
    }
}

TEST(PerfectHash, thousands_of_keys_each_get_their_own_slot_and_are_found_again) {
    std::vector<std::string> keys;
    // The numbers are multiples of 7919, so "file-1.js", looked up below, is certain to be absent.
    for (int i = 0; i < 5000; ++i) keys.push_back("/assets/file-" + std::to_string(i * 7919) + ".js");
    keys.push_back("/");
    keys.push_back("/index.html");
    const auto layout = embed_assets::place_keys(keys);
    ASSERT_TRUE(layout.has_value());
    ASSERT_EQ(layout->slot_to_file.size(), keys.size());
    // As many distinct file numbers as keys means that no file is placed twice.
    EXPECT_EQ(std::set<std::uint32_t>(layout->slot_to_file.begin(), layout->slot_to_file.end()).size(), keys.size());

    // Read the layout through the same lookup the host uses.
    std::vector<halvera::asset_entry> entries;
    // Entries must stand in slot order, because the lookup turns a key into a slot and not into a
    // file number.
    for (const std::uint32_t file : layout->slot_to_file) entries.push_back({keys[file], {}, 0});
    const halvera::asset_table table{entries, layout->displacements, {}, {}};
    for (const std::string& key : keys) {
        const halvera::asset_entry* found = table.find(key);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->key, key);
    }
    // A perfect hash gives unknown keys a slot too, so find has to compare the stored key before
    // it returns an entry.
    EXPECT_EQ(table.find("/assets/file-1.js"), nullptr);
    EXPECT_EQ(table.find(""), nullptr);
}

TEST(PerfectHash, a_single_key_table_works) {
    const std::vector<std::string> keys = {"/index.html"};
    const auto layout = embed_assets::place_keys(keys);
    ASSERT_TRUE(layout.has_value());
    const halvera::asset_entry entries[] = {{keys[0], {}, 0}};
    const halvera::asset_table table{entries, layout->displacements, {}, {}};
    EXPECT_NE(table.find("/index.html"), nullptr);
    // With a single slot there is nowhere else to land, so only the key comparison can turn this
    // away.
    EXPECT_EQ(table.find("/index.htm"), nullptr);
}

// A status of -1 means the run could not start or did not exit normally. That also differs from 0,
// so the refusal tests check the message as well.
struct run_outcome {
    int status = -1;
    std::string output;
};

// The process id keeps test processes running side by side from sharing an output file. `extra`
// goes in unquoted, so it can be empty or hold several options, while `folder` is in single quotes
// and must not contain one.
run_outcome run_generator(const std::string& folder, const std::string& extra = "") {
    const std::string output = ::testing::TempDir() + "/generated-" + std::to_string(::getpid()) + ".cpp";
    // The pipe carries only standard output, so standard error is merged into it to catch the
    // messages.
    const std::string command = std::string("'") + HALVERA_EMBED_ASSETS + "' --input '" + folder + "' --output '" +
                                output + "' --symbol t::table " + extra + " 2>&1";
    run_outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) outcome.output += buffer;
    // pclose waits for the shell and returns a wait status, from which the exit code still has to
    // be extracted.
    const int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Removing a file that was never written is not an error, so this also suits refused runs.
    std::filesystem::remove(output);
    return outcome;
}

TEST(Generator, refuses_an_entry_document_without_exactly_one_inline_script_with_a_clear_message) {
    const std::string fixture = HALVERA_FIXTURE_DIR;
    const run_outcome two = run_generator(fixture + "/two-inline");
    EXPECT_NE(two.status, 0);
    EXPECT_THAT(two.output, ::testing::HasSubstr("index.html has 2 inline scripts; it must have exactly one"));

    const run_outcome none = run_generator(fixture + "/no-inline");
    EXPECT_NE(none.status, 0);
    EXPECT_THAT(none.output, ::testing::HasSubstr("index.html has 0 inline scripts; it must have exactly one"));

    const run_outcome missing = run_generator(fixture + "/no-entry");
    EXPECT_NE(missing.status, 0);
    EXPECT_THAT(missing.output, ::testing::HasSubstr("has no entry document index.html"));

    // The same folder that was just refused passes with the option, so the missing entry document
    // was the only obstacle.
    EXPECT_EQ(run_generator(fixture + "/no-entry", "--allow-missing-entry").status, 0);
    EXPECT_EQ(run_generator(fixture + "/site").status, 0);
}

TEST(Generator, refuses_a_folder_that_does_not_exist) {
    const run_outcome outcome = run_generator(std::string(HALVERA_FIXTURE_DIR) + "/not-there");
    EXPECT_NE(outcome.status, 0);
    // A shell that cannot start the generator also returns a nonzero status, and this text tells
    // the two apart.
    EXPECT_THAT(outcome.output, ::testing::HasSubstr("does not exist"));
}

} // namespace
