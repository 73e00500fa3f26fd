/*
 * Writes log lines to standard error and makes outside text fit for them. log_value first cuts the
 * input to the limit, then escapes it in one pass, so the result can be longer than the limit.
 * Bytes that need no escape, including other UTF-8 sequences, are copied unchanged.
 */
#include "log.hpp"

#include <cstdio>

namespace halvera::chat {

void log_line(std::string_view text) {
    // The precision bounds the read, as a string_view need not end in a null byte.
    std::fprintf(stderr, "[chat-service] %.*s\n", static_cast<int>(text.size()), text.data());
}

std::string log_value(std::string_view outside, std::size_t limit) {
    if (outside.size() > limit) {
        // Steps back while the first dropped byte is a continuation byte: if a three-byte
        // character starts at 199, a limit of 200 cuts at 199.
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(outside[cut]) & 0xC0) == 0x80) --cut;
        outside = outside.substr(0, cut);
    }
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(outside.size());
    for (std::size_t i = 0; i < outside.size(); ++i) {
        auto c = static_cast<unsigned char>(outside[i]);
        auto next = i + 1 < outside.size() ? static_cast<unsigned char>(outside[i + 1]) : 0;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += k_hex[c >> 4];
            out += k_hex[c & 0xf];
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // C1 controls, among them U+0085, which some viewers take for a line break
            out += "\\u00";
            // The bytes C2 85 give "85" here, and the extra increment skips the second byte.
            out += k_hex[next >> 4];
            out += k_hex[next & 0xf];
            ++i;
        } else if (c == 0xE2 && next == 0x80 && i + 2 < outside.size() &&
                   (outside[i + 2] == '\xA8' || outside[i + 2] == '\xA9')) {
            out += outside[i + 2] == '\xA8' ? "\\u2028" : "\\u2029"; // line and paragraph separators
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace halvera::chat
