// Serving the private origin from a table made by the real generator out of fixture/site.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fixture_tables.hpp"
#include "halvera/core/content_security_policy.hpp"
#include "halvera/core/request_handler.hpp"
#include "halvera/core/utf8.hpp"
#include "test_support.hpp"

namespace {

using halvera::request_handler;
using halvera::request_handler_options;
using halvera::served_asset;
using halvera::testing::read_file;
using halvera::testing::sha256_source;
using halvera::testing::sources_of;
using ::testing::ElementsAreArray;

// The tests read this folder again at run time to work out expected bytes and hashes, so it must
// hold the same files the table was generated from.
const std::string site = std::string(HALVERA_FIXTURE_DIR) + "/site";

// Each call builds a new handler over the same table; a test passes only the options it cares
// about, such as a log, a policy or a fixed nonce source.
request_handler site_handler(request_handler_options options = {}) {
    return request_handler(halvera::fixture::site_table(), std::move(options));
}

// A failed serve is recorded without stopping, and the caller gets an empty asset whose own checks
// then fail as well. ASSERT_TRUE would not compile here, because it returns without a value.
served_asset serve_ok(const request_handler& handler, std::string_view path) {
    auto served = handler.serve(path);
    EXPECT_TRUE(served.has_value()) << "serving " << path;
    return served ? std::move(served).value() : served_asset{};
}

struct path_case {
    std::string path;
    std::string key;
    std::string content_type;
};

// Together the rows show a path being percent-decoded, losing one trailing slash, and then matched
// as a file, with .html added, or as a folder holding an index.html. What matches none of these
// gets /index.html, unless it looks like a file name, which the next test covers.
TEST(ServingRules, each_request_path_is_answered_by_the_entry_its_rules_lead_to) {
    // U+FFFD as its three UTF-8 bytes. %E2%82 is the start of a three-byte character cut short, so
    // both bytes count as one sequence and give one U+FFFD, just as the lone %FF does; the two
    // broken rows therefore reach the same key.
    const std::string replacement = "\xEF\xBF\xBD";
    const std::vector<path_case> cases = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"//", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        // Client routes have no file: the entry document answers and the router reads the path.
        {"/support/abc", "/index.html", "text/html"},
        {"/mode", "/index.html", "text/html"},
        {"/ui-lab/", "/index.html", "text/html"},
        {"/assets/app-1a2b.js", "/assets/app-1a2b.js", "text/javascript"},
        {"/assets/app-1a2b.js/", "/assets/app-1a2b.js", "text/javascript"}, // one trailing slash dropped
        {"/assets/app-1a2b.js//", "/index.html", "text/html"},              // only one
        {"/about", "/about.html", "text/html"},
        {"/about/", "/about.html", "text/html"},
        {"/docs", "/docs/index.html", "text/html"},
        {"/docs/", "/docs/index.html", "text/html"},
        {"/hello%20world.txt", "/hello world.txt", "application/octet-stream"},
        {"/caf%C3%A9.svg", "/café.svg", "image/svg+xml"},
        {"/caf%c3%a9.svg", "/café.svg", "image/svg+xml"},
        {"/café.svg", "/café.svg", "image/svg+xml"},
        {"/%61bout", "/about.html", "text/html"},
        // Ill-formed UTF-8 after decoding becomes U+FFFD, one per maximal ill-formed sequence.
        {"/broken-%FF.txt", "/broken-" + replacement + ".txt", "application/octet-stream"},
        {"/broken-%E2%82.txt", "/broken-" + replacement + ".txt", "application/octet-stream"},
        {"/hello%2", "/index.html", "text/html"}, // a broken escape stays literal and matches nothing
        {"/assets/style-5e6f.css", "/assets/style-5e6f.css", "text/css"},
        {"/assets/portrait.png", "/assets/portrait.png", "image/png"},
        {"/conversation-bedside.jpg", "/conversation-bedside.jpg", "image/jpeg"},
        {"/conversation-checkin.svg", "/conversation-checkin.svg", "image/svg+xml"},
        {"/assets/inter-400.woff2", "/assets/inter-400.woff2", "font/woff2"},
        {"/assets/inter-400.woff", "/assets/inter-400.woff", "font/woff"},
        {"/fonts/plain", "/fonts/plain", "font/otf"},         // no extension: sniffed
        {"/fonts/true-type", "/fonts/true-type", "font/ttf"}, // no extension: sniffed
        {"/IMAGE_CREDITS.md", "/IMAGE_CREDITS.md", "application/octet-stream"},
        {"/data.bin", "/data.bin", "application/octet-stream"},
        {"/v1.2", "/v1.2/index.html", "text/html"}, // a dot in a folder's name: its index still answers
        {"/release.", "/index.html", "text/html"},  // no extension after the dot: a route
        {"/.well-known", "/index.html", "text/html"},
        {"/support/v1.2-beta", "/index.html", "text/html"},
    };
    const request_handler handler = site_handler();
    for (const path_case& c : cases) {
        const served_asset served = serve_ok(handler, c.path);
        // A client route that falls back to the entry document must answer 200 as well, not an
        // error status.
        EXPECT_EQ(served.status, 200) << c.path;
        EXPECT_EQ(served.key, c.key) << c.path;
        EXPECT_EQ(served.content_type, c.content_type) << c.path;
        // The policy must be set for the text/html rows and absent for scripts, images, fonts and
        // the rest.
        EXPECT_EQ(served.content_security_policy.has_value(), c.content_type == "text/html") << c.path;
    }
}

// The extension of the last segment tells a missing file from a client route: /support/abc gets
// the entry document above, /support/abc.png fails here. Decoding and the dropped slash come
// first, so /docs/notes%2Emd and /missing.txt/ still count as files. /INDEX.HTML shows that keys
// are case-sensitive, and %FF%FF gives two replacement characters where the stored key has one.
TEST(ServingRules, a_path_naming_a_file_the_table_lacks_is_not_found_instead_of_the_entry_document) {
    std::vector<std::string> logged;
    request_handler_options options;
    options.log = [&](std::string_view line) { logged.emplace_back(line); };
    const request_handler handler = site_handler(options);
    for (const std::string_view path :
         {"/favicon.ico", "/assets/app-9z9z.js", "/assets/app-1a2b.js.map", "/support/abc.png", "/INDEX.HTML",
          "/broken-%FF%FF.txt", "/missing.txt/", "/docs/notes%2Emd", "/about.html5"}) {
        const auto served = handler.serve(path);
        ASSERT_FALSE(served.has_value()) << path;
        EXPECT_THAT(served.error().message, ::testing::StartsWith("asset not found: ")) << path;
    }
    // Nothing is wrong with the host when the page asks for what was never built.
    EXPECT_TRUE(logged.empty());
}

TEST(ServingRules, every_file_of_the_folder_is_in_the_table_and_expands_to_its_exact_bytes) {
    const auto& table = halvera::fixture::site_table();
    halvera::testing::expect_table_holds_exactly(table, site);
    // find compares whole keys and applies none of the request rules: "/" reaches the entry
    // document only through the handler, and a key without its leading slash or short of its last
    // letter gives null.
    for (const std::string_view stranger : {"/", "", "index.html", "/assets", "/assets/app-1a2b.j", "/nope"}) {
        EXPECT_EQ(table.find(stranger), nullptr) << stranger;
    }
}

// The replacement happens on serving. The table itself still expands to the file's original bytes,
// as the test above checks for the whole folder.
TEST(ServingRules, a_document_with_ill_formed_utf8_is_served_with_replacement_characters) {
    const served_asset served = serve_ok(site_handler(), "/latin1.html");
    EXPECT_EQ(served.body, "<!doctype html><title>caf\xEF\xBF\xBD</title>\n");
}

// Here the fallback document itself is absent. That is a fault in what the host was built with, so
// each miss is logged, unlike the missing files of the earlier test.
TEST(ServingRules, without_an_entry_document_an_unknown_path_is_not_found_and_logged) {
    std::vector<std::string> logged;
    request_handler_options options;
    options.log = [&](std::string_view line) { logged.emplace_back(line); };
    const request_handler handler(halvera::fixture::no_entry_table(), options);

    EXPECT_EQ(serve_ok(handler, "/about").key, "/about.html"); // what exists is still served
    EXPECT_TRUE(logged.empty());

    for (const std::string_view path : {"/", "/missing", "/index.html"}) {
        const auto served = handler.serve(path);
        ASSERT_FALSE(served.has_value()) << path;
        // Even for /missing the error names index.html, the document that could not stand in; the
        // requested path is looked for in the log line below.
        EXPECT_THAT(served.error().message, ::testing::HasSubstr("index.html"));
    }
    // One line per failed path, /index.html included although it has an extension. The test must
    // stop on a mismatch because logged[1], the line for the second path, is read next.
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_THAT(logged[1], ::testing::StartsWith("[halvera:host] asset not found"));
    EXPECT_THAT(logged[1], ::testing::HasSubstr("/missing"));
}

// The line feed must come out as the four characters \x0a, with the rest of the path kept, so that
// one request stays one line of the log.
TEST(ServingRules, a_logged_request_path_cannot_break_the_log_line) {
    std::vector<std::string> logged;
    request_handler_options options;
    options.log = [&](std::string_view line) { logged.emplace_back(line); };
    const request_handler handler(halvera::fixture::no_entry_table(), options);
    (void)handler.serve("/a\nforged line");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].find('\n'), std::string::npos);
    EXPECT_THAT(logged[0], ::testing::HasSubstr("/a\\x0aforged line"));
}

// The exact text between the tags of the fixture entry document's one inline script.
std::string fixture_inline_script() {
    const std::string html = read_file(site + "/index.html");
    const std::string open = "<script>";
    // Searching from the end of the first comment passes over a <script> written inside it. The
    // fixture must keep a comment ahead of its inline script: without one, this is npos and the
    // start computed below is wrong.
    const auto comment_end = html.find("-->");
    const auto start = html.find(open, comment_end) + open.size();
    // The text is taken byte for byte, blanks and line breaks included, because the hash covers
    // exactly what stands between the tags.
    return html.substr(start, html.find("</script>", start) - start);
}

// Two hashes stand for three script files, since lazy-copy-7e8f.js has the same bytes as
// lazy-3c4d.js and a policy lists a source once. Tests use index 1 as the shared hash.
std::vector<std::string> fixture_script_hashes() {
    // In key order, as the generator lists them.
    return {sha256_source(read_file(site + "/assets/app-1a2b.js")),
            sha256_source(read_file(site + "/assets/lazy-3c4d.js"))};
}

TEST(SecurityPolicy, the_entry_document_keeps_every_directive_and_gets_self_and_one_hash_per_script) {
    const served_asset served = serve_ok(site_handler(), "/");
    ASSERT_TRUE(served.content_security_policy.has_value());
    const std::string& policy = *served.content_security_policy;

    // Each configured directive must come out with its sources unchanged and in order, so a script
    // hash added to the wrong directive fails here.
    const auto configured = halvera::content_security_policy::parse(halvera::configured_security_policy);
    for (const auto& directive : configured.directives()) {
        EXPECT_THAT(sources_of(policy, directive.name).sources, ElementsAreArray(directive.sources)) << directive.name;
    }

    // ElementsAreArray compares order too: 'self' first, then the hashes of the script files, then
    // the document's own inline script.
    std::vector<std::string> expected = {"'self'"};
    for (const std::string& hash : fixture_script_hashes()) expected.push_back(hash);
    expected.push_back(sha256_source(fixture_inline_script()));
    EXPECT_THAT(sources_of(policy, "script-src").sources, ElementsAreArray(expected));
    // Exactly one directive more than configured: script-src, which the configured text does not
    // have.
    EXPECT_EQ(halvera::content_security_policy::parse(policy).directives().size(), configured.directives().size() + 1);
}

TEST(SecurityPolicy, scripts_with_the_same_bytes_share_one_hash_source_and_no_source_repeats) {
    // lazy-copy-7e8f.js has the bytes of lazy-3c4d.js, as the build's identical route modules do.
    const auto& table = halvera::fixture::site_table();
    // The table keeps one hash per script file, duplicates included, hence 3; the repeated one is
    // dropped only when the policy is put together.
    EXPECT_EQ(table.global_script_hashes.size(), 3u);
    for (const std::string_view path : {"/", "/about", "/nonce.html"}) {
        const served_asset served = serve_ok(site_handler(), path);
        const auto script = sources_of(*served.content_security_policy, "script-src").sources;
        // A set drops duplicates, so equal sizes mean that no source repeats. The count of 1 below
        // then shows that the shared hash was not lost altogether.
        EXPECT_EQ(std::set<std::string>(script.begin(), script.end()).size(), script.size()) << path;
        EXPECT_EQ(std::count(script.begin(), script.end(), fixture_script_hashes()[1]), 1) << path;
    }
}

// The round trip holds only while the configured text is in the form to_string writes: a doubled
// blank or an empty directive would be lost in parsing and make the two differ.
TEST(SecurityPolicy, the_configured_policy_is_the_130_character_text_and_survives_a_round_trip) {
    EXPECT_EQ(halvera::configured_security_policy.size(), 130u);
    EXPECT_EQ(halvera::content_security_policy::parse(halvera::configured_security_policy).to_string(),
              halvera::configured_security_policy);
}

TEST(SecurityPolicy, a_document_without_inline_scripts_still_allows_the_embedded_scripts) {
    const served_asset served = serve_ok(site_handler(), "/about");
    std::vector<std::string> expected = {"'self'"};
    for (const std::string& hash : fixture_script_hashes()) expected.push_back(hash);
    EXPECT_THAT(sources_of(*served.content_security_policy, "script-src").sources, ElementsAreArray(expected));
}

TEST(SecurityPolicy, each_nonce_placeholder_gets_its_own_fresh_nonce_in_body_and_policy) {
    // A counter replaces the random source to make the values predictable. The lambda holds it by
    // reference, so it must outlive the handler. The scripts get 11 and 12 and the style 13; a
    // number drawn but not used would show as a gap.
    std::uint64_t next = 11;
    request_handler_options options;
    options.nonce_source = [&] { return next++; };
    const served_asset served = serve_ok(site_handler(options), "/nonce.html");

    EXPECT_THAT(served.body, ::testing::HasSubstr("<script nonce=\"11\">first()</script>"));
    EXPECT_THAT(served.body, ::testing::HasSubstr("<script nonce=\"12\">second()</script>"));
    EXPECT_THAT(served.body, ::testing::HasSubstr("<style nonce=\"13\">"));
    // A placeholder left in the body would be a nonce the policy does not list.
    EXPECT_EQ(served.body.find("__HALVERA_"), std::string::npos);

    // Nonces come before the file hashes, and the inline hashes come last. Both inline scripts
    // have a hash as well as a nonce, because the generator hashes scripts without src whatever
    // other attributes they have.
    std::vector<std::string> script = {"'self'", "'nonce-11'", "'nonce-12'"};
    for (const std::string& hash : fixture_script_hashes()) script.push_back(hash);
    script.push_back(sha256_source("first()"));
    script.push_back(sha256_source("second()"));
    const std::string& policy = *served.content_security_policy;
    EXPECT_THAT(sources_of(policy, "script-src").sources, ElementsAreArray(script));
    // 'self' is already there and not repeated.
    EXPECT_THAT(sources_of(policy, "style-src").sources, ElementsAreArray({"'self'", "'unsafe-inline'", "'nonce-13'"}));
}

// One handler serves twice, so the nonce must be drawn per serve and not once per handler. Body
// and policy must both change, since a nonce works only when the two agree.
TEST(SecurityPolicy, nonces_from_the_system_differ_between_two_serves) {
    const request_handler handler = site_handler();
    const served_asset first = serve_ok(handler, "/nonce.html");
    const served_asset second = serve_ok(handler, "/nonce.html");
    EXPECT_NE(first.body, second.body);
    EXPECT_NE(first.content_security_policy, second.content_security_policy);
}

// SCRIPT-SRC is matched whatever its case and comes out in lower case, as sources_of compares
// names exactly. New sources follow the existing one. style-src is absent, so it is created with
// 'self' first and takes nothing over from default-src.
TEST(SecurityPolicy, sources_go_into_an_existing_directive_or_a_new_one) {
    request_handler_options options;
    options.policy = "default-src 'none'; SCRIPT-SRC https://cdn.example";
    options.nonce_source = [] { return std::uint64_t{7}; };
    const served_asset served = serve_ok(site_handler(options), "/nonce.html");
    const std::string& policy = *served.content_security_policy;
    const auto script = sources_of(policy, "script-src").sources;
    // Guards the three indexed reads below; the hashes that follow them are not checked here.
    ASSERT_GE(script.size(), 3u);
    EXPECT_EQ(script[0], "https://cdn.example");
    EXPECT_EQ(script[1], "'self'");
    EXPECT_EQ(script[2], "'nonce-7'");
    EXPECT_THAT(sources_of(policy, "style-src").sources, ElementsAreArray({"'self'", "'nonce-7'"}));
    EXPECT_THAT(sources_of(policy, "default-src").sources, ElementsAreArray({"'none'"}));
}

// The input splits at its semicolons into six pieces. Three are blank and dropped, the second
// img-src loses to the first, and two remain. The double blank between a and b shrinks to one, and
// a directive without sources is kept.
TEST(SecurityPolicy, parsing_drops_empty_directives_and_keeps_the_first_of_a_repeated_one) {
    const auto policy =
        halvera::content_security_policy::parse(" ; img-src a  b;;img-src c; upgrade-insecure-requests ;");
    EXPECT_EQ(policy.to_string(), "img-src a b; upgrade-insecure-requests");
}

} // namespace
