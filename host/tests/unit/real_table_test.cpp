// The table of the real client build, as the host links it: nothing stale, nothing missing, and
// a policy whose hashes match the scripts actually served.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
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

TEST(RealTable, the_entry_document_policy_holds_the_inline_script_hash_and_each_script_files_hash_once) {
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

    // Several of the build's small route modules have the same bytes, and so one hash.
    std::set<std::string> expected = {"'self'", theme_script_hash};
    for (const halvera::asset_entry& entry : table.entries) {
        if (!is_script(entry.key)) continue;
        const auto script = handler.serve(entry.key);
        ASSERT_TRUE(script.has_value());
        EXPECT_EQ(script->content_type, "text/javascript") << entry.key;
        EXPECT_FALSE(script->content_security_policy.has_value());
        expected.insert(sha256_source(script->body));
    }

    const auto script_src = sources_of(*served->content_security_policy, "script-src").sources;
    EXPECT_THAT(script_src, ::testing::UnorderedElementsAreArray(expected)); // each source once
    EXPECT_EQ(script_src.front(), "'self'");
    EXPECT_EQ(script_src.back(), theme_script_hash);
}

TEST(RealTable, the_style_sheets_load_only_embedded_woff2_fonts) {
    // WebKit takes the first source it can read, and it reads WOFF2: a WOFF fallback would be
    // carried in the executable and never requested.
    const halvera::asset_table& table = halvera::embedded_asset_table();
    const halvera::request_handler handler(table);
    const std::regex font_source(R"re(url\(["']?([^)"']+\.(woff2?|ttf|otf))["']?\))re");
    std::size_t fonts = 0;
    for (const halvera::asset_entry& entry : table.entries) {
        const std::string key(entry.key);
        EXPECT_FALSE(key.ends_with(".woff")) << key << " is embedded";
        if (!key.ends_with(".css")) continue;
        const auto sheet = handler.serve(key);
        ASSERT_TRUE(sheet.has_value());
        for (std::sregex_iterator it(sheet->body.begin(), sheet->body.end(), font_source), end; it != end; ++it) {
            ++fonts;
            const std::string url = (*it)[1].str();
            EXPECT_EQ((*it)[2].str(), "woff2") << url << " in " << key;
            const auto font = handler.serve(url);
            ASSERT_TRUE(font.has_value()) << url << " in " << key << " is not embedded";
            EXPECT_EQ(font->content_type, "font/woff2") << url;
        }
    }
    EXPECT_GT(fonts, 0u);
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
    // A file the build never made is not a route.
    EXPECT_FALSE(handler.serve("/favicon.ico").has_value());
}

} // namespace
