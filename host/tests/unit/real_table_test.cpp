// The table of the real client build, as the host links it: nothing stale, nothing missing, and
// a policy whose hashes match the scripts actually served.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "halvera/core/embedded_assets.hpp"
#include "halvera/core/request_handler.hpp"
#include "test_support.hpp"

namespace {

using halvera::testing::sha256_source;
using halvera::testing::sources_of;

bool is_script(std::string_view key) { return key.size() >= 3 && key.substr(key.size() - 3) == ".js"; }

TEST(RealTable, every_file_of_the_client_build_is_embedded_with_its_current_bytes) {
    halvera::testing::expect_table_holds_exactly(halvera::embedded_asset_table(), HALVERA_DIST_DIR);
}

TEST(RealTable, the_entry_document_policy_holds_the_inline_script_hash_and_one_hash_per_script_file) {
    const halvera::asset_table& table = halvera::embedded_asset_table();
    const halvera::request_handler handler(table);
    const auto served = handler.serve("/");
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, "/index.html");
    EXPECT_EQ(served->content_type, "text/html");
    ASSERT_TRUE(served->content_security_policy.has_value());

    // The text between the tags of the one script element without attributes.
    const std::regex inline_script("<script>([\\s\\S]*?)</script>");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(served->body, match, inline_script));
    const std::string theme_script_hash = sha256_source(match[1].str());

    std::size_t script_files = 0;
    std::vector<std::string> expected = {"'self'"};
    for (const halvera::asset_entry& entry : table.entries) {
        if (!is_script(entry.key)) continue;
        ++script_files;
        const auto script = handler.serve(entry.key);
        ASSERT_TRUE(script.has_value());
        EXPECT_EQ(script->content_type, "text/javascript") << entry.key;
        EXPECT_FALSE(script->content_security_policy.has_value());
        expected.push_back(sha256_source(script->body));
    }
    expected.push_back(theme_script_hash);

    const auto script_src = sources_of(*served->content_security_policy, "script-src").sources;
    EXPECT_EQ(script_src.size(), 1 + script_files + 1);
    EXPECT_THAT(script_src, ::testing::UnorderedElementsAreArray(expected));
    EXPECT_EQ(script_src.front(), "'self'");
    EXPECT_EQ(script_src.back(), theme_script_hash);
}

TEST(RealTable, a_client_route_reloads_into_the_entry_document_with_its_policy) {
    const halvera::request_handler handler(halvera::embedded_asset_table());
    const auto root = handler.serve("/");
    const auto route = handler.serve("/support/abc");
    ASSERT_TRUE(root.has_value());
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->status, 200);
    EXPECT_EQ(route->body, root->body);
    EXPECT_EQ(route->content_security_policy, root->content_security_policy);
}

} // namespace
