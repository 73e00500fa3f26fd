/*
 * Checks and repairs UTF-8 and decodes percent escapes. Validation and repair both walk the text
 * by the signed length sequence_at gives for each position. percent_decode works on bytes alone
 * and can produce ill-formed UTF-8, so its output needs a check or repair before it is used as
 * text.
 */
#include "halvera/core/utf8.hpp"

#include <cstdint>

namespace halvera {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at i, or, when ill-formed, minus the length of
// its maximal valid prefix (at least 1), so that the caller replaces exactly that prefix.
int sequence_at(std::string_view s, std::size_t i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) return 1;

    int length = 0;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte's range depends on the lead. E0 80 80 would be an overlong form, so
        // after E0 the range starts at A0; after F0 it starts at 90 for the same reason.
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;
        if (lead == 0xF4) second_high = 0x8F; // nothing above U+10FFFF
    } else {
        // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so one byte is rejected
        // alone.
        return -1;
    }

    for (int k = 1; k < length; ++k) {
        const std::size_t at = i + static_cast<std::size_t>(k);
        // Text cut short: E2 82 at the very end gives -2, so both bytes become one replacement.
        if (at >= s.size()) return -k;
        const std::uint8_t low = k == 1 ? second_low : 0x80;
        const std::uint8_t high = k == 1 ? second_high : 0xBF;
        // The offending byte is not counted and is looked at afresh as a lead: E2 41 gives -1, and
        // the "A" survives.
        if (byte(at) < low || byte(at) > high) return -k;
    }
    return length;
}

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
    for (std::size_t i = 0; i < bytes.size();) {
        const int n = sequence_at(bytes, i);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // First byte not yet copied. Valid stretches are appended whole when an ill-formed prefix or
    // the end is reached.
    std::size_t run_start = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const int n = sequence_at(bytes, i);
        if (n > 0) {
            i += static_cast<std::size_t>(n);
            continue;
        }
        out.append(bytes.substr(run_start, i - run_start));
        out.append(replacement);
        i += static_cast<std::size_t>(-n);
        run_start = i;
    }
    out.append(bytes.substr(run_start));
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present, so "100%" and "%4" stay as they are, as does "%2G".
        // Decoding is a single pass: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

} // namespace halvera
