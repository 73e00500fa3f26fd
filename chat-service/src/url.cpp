/*
 * Splits a configured upstream address into lower-cased scheme and host, port and path prefix.
 * parse_base_url cuts the text from left to right and returns a failure with its reason at the
 * first rule that is broken, so a caller gets either a complete base_url or none. origin() and
 * is_loopback() read those fields without checking them again and so rely on the port and the
 * lower-cased host that parsing leaves behind.
 */
#include "url.hpp"

#include <cctype>
#include <charconv>

namespace halvera::chat {

std::string base_url::origin() const { return scheme + "://" + host + ":" + std::to_string(port); }

namespace {

// Four decimal parts of 0 to 255 and nothing else: a name that merely begins with "127." is
// whatever machine its owner points it at.
bool is_loopback_ipv4(std::string_view host) {
    int parts = 0;
    while (true) {
        auto dot = host.find('.');
        auto part = host.substr(0, dot);
        // Three characters at most keep the value far from overflowing an int. A leading zero is
        // refused because some address readers take 010 as octal 8; a lone 0 passes.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0')) return false;
        int value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (ec != std::errc{} || end != part.data() + part.size() || value > 255) return false;
        if (parts == 0 && value != 127) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    // A short form such as 127.1 arrives here with two parts and does not count as loopback.
    return parts == 4;
}

} // namespace

bool base_url::is_loopback() const { return host == "localhost" || host == "::1" || is_loopback_ipv4(host); }

result<base_url> parse_base_url(std::string_view text) {
    base_url url;
    auto scheme_end = text.find("://");
    if (scheme_end == std::string_view::npos) return fail("it needs to start with http:// or https://");
    url.scheme = std::string(text.substr(0, scheme_end));
    for (auto& c : url.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (url.scheme != "http" && url.scheme != "https") {
        return fail("it needs to start with http:// or https://");
    }
    auto rest = text.substr(scheme_end + 3);
    auto path_start = rest.find('/');
    auto authority = rest.substr(0, path_start);
    auto path = path_start == std::string_view::npos ? std::string_view{} : rest.substr(path_start);
    // Tested before the split at the colon: user:secret@host would otherwise be reported as having
    // a bad port.
    if (authority.find('@') != std::string_view::npos) {
        return fail("it must not carry a user name or password; put the key in \"key\" instead");
    }
    if (path.find_first_of("?#") != std::string_view::npos) {
        return fail("it must not carry a query or a fragment");
    }
    auto colon = authority.rfind(':');
    auto host = authority.substr(0, colon);
    url.port = url.scheme == "https" ? 443 : 80;
    if (colon != std::string_view::npos) {
        auto digits = authority.substr(colon + 1);
        int port = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        if (ec != std::errc{} || end != digits.data() + digits.size() || port < 1 || port > 65535) {
            return fail("its port is not a number from 1 to 65535");
        }
        url.port = port;
    }
    if (host.empty()) return fail("it names no host");
    for (char c : host) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
            return fail("its host may hold only letters, digits, dots and hyphens");
        }
    }
    url.host = std::string(host);
    // is_loopback compares exactly, so LOCALHOST has to become localhost here.
    for (auto& c : url.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // With its end slashes gone, /clinic/ is kept as /clinic and a bare / as nothing, so a path
    // that starts with a slash can follow directly.
    url.prefix = std::string(path);
    return url;
}

} // namespace halvera::chat
