#include "halvera/core/request_handler.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

#include "halvera/core/utf8.hpp"

namespace halvera {
namespace {

constexpr std::string_view entry_document_key = "/index.html";

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) noexcept {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// Request paths come from the page; keep control bytes out of the log line.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            std::array<char, 5> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\x%02x", byte);
            out += escaped.data();
        } else {
            out += c;
        }
    }
    return out;
}

std::uint64_t system_random() {
    thread_local std::random_device device;
    const std::uint64_t high = device();
    return (high << 32) | device();
}

// Replaces each placeholder occurrence with a fresh nonce and returns the nonces made.
std::vector<std::uint64_t> replace_nonce_placeholders(std::string& body, std::string_view placeholder,
                                                      const std::function<std::uint64_t()>& next_nonce) {
    std::vector<std::uint64_t> nonces;
    std::size_t at = body.find(placeholder);
    if (at == std::string::npos) return nonces;
    std::string out;
    out.reserve(body.size());
    std::size_t copied = 0;
    while (at != std::string::npos) {
        out.append(body, copied, at - copied);
        const std::uint64_t nonce = next_nonce ? next_nonce() : system_random();
        nonces.push_back(nonce);
        out += std::to_string(nonce);
        copied = at + placeholder.size();
        at = body.find(placeholder, copied);
    }
    out.append(body, copied);
    body = std::move(out);
    return nonces;
}

void add_sources(content_security_policy& policy, std::string_view directive_name,
                 const std::vector<std::uint64_t>& nonces, std::span<const std::string_view> global_hashes,
                 std::span<const std::string_view> document_hashes) {
    if (nonces.empty() && global_hashes.empty() && document_hashes.empty()) return;
    policy_directive& directive = policy.directive(directive_name);
    // Scripts with the same bytes (the build's small route modules often are) share one hash,
    // and the document's own script may equal a file: each source is listed once.
    const auto add = [&](std::string source) {
        if (std::find(directive.sources.begin(), directive.sources.end(), source) == directive.sources.end()) {
            directive.sources.push_back(std::move(source));
        }
    };
    add("'self'");
    for (const std::uint64_t nonce : nonces) add("'nonce-" + std::to_string(nonce) + "'");
    for (const std::string_view hash : global_hashes) add(std::string(hash));
    for (const std::string_view hash : document_hashes) add(std::string(hash));
}

} // namespace

bool names_a_file(std::string_view key) noexcept {
    const std::string_view segment = key.substr(key.rfind('/') + 1);
    const std::size_t dot = segment.rfind('.');
    // ".well-known" is a name, not an extension; so is "v1.2-beta".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == segment.size()) return false;
    for (const char c : segment.substr(dot + 1)) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric) return false;
    }
    return true;
}

path_resolution resolve_request_path(const asset_table& table, std::string_view path) {
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const std::string decoded = to_utf8_lossy(percent_decode(path));

    path_resolution resolved;
    resolved.key = "/";
    if (decoded.empty()) {
        resolved.key += "index.html";
    } else {
        resolved.key += std::string_view(decoded).substr(decoded.front() == '/' ? 1 : 0);
    }

    for (const std::string_view suffix : {"", ".html", "/index.html"}) {
        if (const asset_entry* entry = table.find(resolved.key + std::string(suffix))) {
            resolved.entry = entry;
            return resolved;
        }
    }
    // Unknown paths get the entry document, whose router then reads the path itself: this is
    // what lets "/support/abc" or "/mode" survive a reload. A path naming a file is no route:
    // the entry document in place of a missing icon or script would only be misread as one.
    if (!names_a_file(resolved.key)) resolved.entry = table.find(entry_document_key);
    return resolved;
}

std::string_view content_type_for(std::string_view key, std::string_view body) noexcept {
    struct by_extension {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr std::array<by_extension, 6> known = {{
        {".html", "text/html"},
        {".js", "text/javascript"}, // module scripts are refused with any other type
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
    }};
    for (const by_extension& entry : known) {
        if (ends_with_ignoring_case(key, entry.extension)) return entry.type;
    }

    const std::string_view magic = body.substr(0, 4);
    if (magic == "wOF2") return "font/woff2";
    if (magic == "wOFF") return "font/woff";
    if (magic == "OTTO") return "font/otf";
    if (magic == "ttcf") return "font/collection";
    if (magic == std::string_view("\x00\x01\x00\x00", 4) || magic == "true") return "font/ttf";
    return "application/octet-stream";
}

request_handler::request_handler(const asset_table& table, request_handler_options options)
    : m_table(table), m_options(std::move(options)), m_policy(content_security_policy::parse(m_options.policy)) {
    if (!m_options.log) {
        m_options.log = [](std::string_view line) {
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fputc('\n', stderr);
        };
    }
}

result<served_asset> request_handler::serve(std::string_view path) const {
    const path_resolution resolved = resolve_request_path(m_table, path);
    if (resolved.entry == nullptr) {
        // A file the table does not hold is the page's affair (its console shows the failed
        // load); a missing entry document is a broken build, and goes to the log.
        if (resolved.key != entry_document_key && names_a_file(resolved.key)) {
            return fail("asset not found: " + printable(path));
        }
        std::string message =
            "asset not found: the embedded table has no index.html (requested " + printable(path) + ")";
        m_options.log("[halvera:host] " + message);
        return fail(std::move(message));
    }
    const asset_entry* entry = resolved.entry;

    result<std::string> expanded = expand(*entry);
    if (!expanded) {
        m_options.log("[halvera:host] " + expanded.error().message);
        return unexpected{std::move(expanded).error()};
    }

    served_asset response;
    response.key = std::string(entry->key);
    response.body = std::move(expanded).value();

    if (ends_with_ignoring_case(response.key, ".html")) {
        if (!is_valid_utf8(response.body)) response.body = to_utf8_lossy(response.body);
        content_security_policy policy = m_policy;
        const auto script_nonces =
            replace_nonce_placeholders(response.body, script_nonce_placeholder, m_options.nonce_source);
        const auto style_nonces =
            replace_nonce_placeholders(response.body, style_nonce_placeholder, m_options.nonce_source);
        add_sources(policy, "script-src", script_nonces, m_table.global_script_hashes,
                    m_table.document_script_hashes(response.key));
        add_sources(policy, "style-src", style_nonces, {}, {});
        response.content_security_policy = policy.to_string();
    }

    response.content_type = std::string(content_type_for(response.key, response.body));
    return response;
}

} // namespace halvera
