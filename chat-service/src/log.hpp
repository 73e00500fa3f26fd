#pragma once
// The service's log: one line per event on standard error, each beginning "[chat-service] ".
// Every value that comes from outside (a request id, a path, an origin, a name from the
// configuration file) is written through log_value, so that none of them can end the line it is
// in and start one that looks like the service's own.
#include <cstddef>
#include <string>
#include <string_view>

namespace halvera::chat {

void log_line(std::string_view text);

// `outside` cut to at most `limit` bytes (never inside a character), with control characters and
// the backslash written as escapes: "\n", "\r", "\t", "\\", "\x1b", "\u0085", "\u2028".
[[nodiscard]] std::string log_value(std::string_view outside, std::size_t limit = 200);

} // namespace halvera::chat
