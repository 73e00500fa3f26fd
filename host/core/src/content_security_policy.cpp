/*
 * Parses a security policy text into an ordered list of directives, finds or adds directives by
 * name, and writes the list back as text. Parsing lower-cases the names, but both lookups compare
 * exactly, so a parsed directive is found only by its lower-case name. Sources keep their spelling
 * and order. Extra spaces, empty directives and repeated ones are gone when the policy is written
 * out again.
 */
#include "halvera/core/content_security_policy.hpp"

#include <algorithm>

namespace halvera {
namespace {

bool is_ascii_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The words are views into text and must not outlive it.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_ascii_space(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !is_ascii_space(text[i])) ++i;
        // Trailing spaces end the loop with an empty word, which is dropped here.
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

} // namespace

content_security_policy content_security_policy::parse(std::string_view text) {
    content_security_policy policy;
    std::size_t start = 0;
    // With <=, an empty text or one ending in ';' gets a last round on an empty piece, which
    // yields no words. For "a b;c" (5 characters) the pieces are "a b" and "c"; start then becomes
    // 6 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> words = split_words(text.substr(start, end - start));
        if (!words.empty()) {
            // Directive names are case-insensitive; keep them in the lower case every policy uses.
            std::string name = lower_ascii(words.front());
            // The first directive of a name wins: "img-src a; IMG-SRC b" keeps only the source a.
            if (policy.find(name) == nullptr) {
                policy_directive directive{std::move(name), {}};
                for (std::size_t k = 1; k < words.size(); ++k) directive.sources.emplace_back(words[k]);
                policy.m_directives.push_back(std::move(directive));
            }
        }
        start = end + 1;
    }
    return policy;
}

const policy_directive* content_security_policy::find(std::string_view name) const noexcept {
    for (const policy_directive& directive : m_directives) {
        if (directive.name == name) return &directive;
    }
    return nullptr;
}

// An unknown name is appended with no sources and spelled as given, without lower-casing, so pass
// it in lower case.
policy_directive& content_security_policy::directive(std::string_view name) {
    for (policy_directive& directive : m_directives) {
        if (directive.name == name) return directive;
    }
    return m_directives.emplace_back(policy_directive{std::string(name), {}});
}

std::string content_security_policy::to_string() const {
    std::string out;
    for (const policy_directive& directive : m_directives) {
        // Written before each directive but the first, so the text has no trailing separator. A
        // directive without sources comes out as its bare name.
        if (!out.empty()) out += "; ";
        out += directive.name;
        for (const std::string& source : directive.sources) {
            out += ' ';
            out += source;
        }
    }
    return out;
}

} // namespace halvera
