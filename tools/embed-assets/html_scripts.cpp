/*
 * Walks a document once from left to right and collects the text of its inline scripts. It goes
 * from one '<' to the next, jumps over comments, and at a script tag reads the attributes to find
 * the tag's end before it looks for the closing tag. The returned views point into the caller's
 * text, which must outlive them. A comment, tag or script that is never closed ends the walk, and
 * what was found before it is returned.
 */
#include "html_scripts.hpp"

#include <cctype>

namespace embed_assets {
namespace {

bool is_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// tolower is undefined for negative values other than EOF, so bytes above 127 must pass through
// unsigned char first.
char lower(char c) noexcept { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// word must be in lower case, as only text is lowered. Checking at first keeps the subtraction
// from wrapping.
bool starts_with_ignoring_case(std::string_view text, std::size_t at, std::string_view word) noexcept {
    if (at > text.size() || text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != word[i]) return false;
    }
    return true;
}

std::size_t find_ignoring_case(std::string_view text, std::size_t from, std::string_view word) noexcept {
    for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
        if (starts_with_ignoring_case(text, at, word)) return at;
    }
    return std::string_view::npos;
}

// end stays npos when the tag is never closed, which tells the caller to stop.
struct opening_tag {
    std::size_t end = std::string_view::npos; // just past '>'
    bool has_src = false;
};

// Reads the attributes of a tag whose name ends at `at`, honouring quoted values (a '>' inside
// quotes does not close the tag).
opening_tag read_attributes(std::string_view html, std::size_t at) {
    opening_tag tag;
    while (at < html.size()) {
        while (at < html.size() && (is_space(html[at]) || html[at] == '/')) ++at;
        if (at >= html.size()) break;
        if (html[at] == '>') {
            tag.end = at + 1;
            return tag;
        }
        const std::size_t name_start = at;
        while (at < html.size() && !is_space(html[at]) && html[at] != '/' && html[at] != '>' && html[at] != '=') ++at;
        std::string name;
        for (std::size_t i = name_start; i < at; ++i) name.push_back(lower(html[i]));
        // The whole name must match, so data-src does not count, while a bare src without a value
        // does.
        if (name == "src") tag.has_src = true;
        while (at < html.size() && is_space(html[at])) ++at;
        if (at < html.size() && html[at] == '=') {
            ++at;
            while (at < html.size() && is_space(html[at])) ++at;
            if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
                const char quote = html[at];
                const std::size_t close = html.find(quote, at + 1);
                // Without its closing quote the value runs to the end of the document, so the tag
                // has no end.
                if (close == std::string_view::npos) return tag;
                at = close + 1;
            } else {
                while (at < html.size() && !is_space(html[at]) && html[at] != '>') ++at;
            }
        } else if (at == name_start) {
            ++at; // a stray character; step over it
        }
    }
    return tag;
}

} // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
    std::vector<std::string_view> scripts;
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string_view::npos) {
        if (html.compare(at, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", at + 4);
            if (close == std::string_view::npos) break;
            at = close + 3;
            continue;
        }
        // Seven characters: '<' and the six letters of script. The character there must end the
        // name, so <scripts> is not taken for a script.
        const std::size_t name_end = at + 7;
        const bool script =
            starts_with_ignoring_case(html, at + 1, "script") &&
            (name_end >= html.size() || is_space(html[name_end]) || html[name_end] == '>' || html[name_end] == '/');
        if (!script) {
            ++at;
            continue;
        }
        const opening_tag tag = read_attributes(html, name_end);
        if (tag.end == std::string_view::npos) break;
        const std::size_t close = find_ignoring_case(html, tag.end, "</script");
        if (close == std::string_view::npos) break;
        // A script with src is not collected, but its content is still skipped.
        if (!tag.has_src) scripts.push_back(html.substr(tag.end, close - tag.end));
        // Eight is the length of "</script". For <script>a</script> the tag ends at 8, the close
        // is at 9, the text is "a" and the walk goes on at 17.
        at = close + 8;
    }
    return scripts;
}

} // namespace embed_assets
