#pragma once
// Upstream addresses as the configuration gives them: scheme, host, optional port and an optional
// path prefix in front of the connection's chat path.
#include <halvera/result.hpp>

#include <string>
#include <string_view>

namespace halvera::chat {

struct base_url {
    std::string scheme; // "http" or "https"
    std::string host;
    int port = 0;
    std::string prefix; // "" or "/something", never ending in "/"

    [[nodiscard]] std::string origin() const; // scheme://host:port, as the HTTP client takes it
    [[nodiscard]] bool is_loopback() const;
};

[[nodiscard]] result<base_url> parse_base_url(std::string_view text);

} // namespace halvera::chat
