#pragma once

// Text from outside (paths, picked file names, documents) is turned into valid UTF-8 the same way
// everywhere: each ill-formed sequence becomes one U+FFFD, as the WHATWG decoder does.

#include <string>
#include <string_view>

namespace halvera {

[[nodiscard]] bool is_valid_utf8(std::string_view bytes) noexcept;

// Replaces every maximal ill-formed subsequence with U+FFFD.
[[nodiscard]] std::string to_utf8_lossy(std::string_view bytes);

// Decodes %XX escapes into bytes; a '%' not followed by two hex digits stays as it is, and '+'
// stays a '+' (this is a path, not a form). The result is raw bytes, not yet UTF-8 checked.
[[nodiscard]] std::string percent_decode(std::string_view text);

} // namespace halvera
