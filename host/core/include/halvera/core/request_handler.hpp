#pragma once

// Serving the private origin: one request path in, one response (or not found) out. The window's
// scheme handler and the development server both answer through this, so the two can never
// disagree about a path, a content type or the security policy.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "halvera/core/asset_table.hpp"
#include "halvera/core/content_security_policy.hpp"
#include "halvera/result.hpp"

namespace halvera {

// Placeholders a document may carry where a fresh nonce belongs; each occurrence gets its own.
inline constexpr std::string_view script_nonce_placeholder = "__HALVERA_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_placeholder = "__HALVERA_STYLE_NONCE__";

struct served_asset {
    int status = 200;
    std::string key; // the table key actually served ("/index.html" for unknown paths)
    std::string content_type;
    std::string body; // expanded bytes
    // Set for documents (".html") only.
    std::optional<std::string> content_security_policy;
};

struct request_handler_options {
    std::string policy{configured_security_policy};
    // Source of nonces; empty means the system's random device.
    std::function<std::uint64_t()> nonce_source;
    // Where a failed request is logged; empty means standard error.
    std::function<void(std::string_view line)> log;
};

class request_handler {
public:
    explicit request_handler(const asset_table& table, request_handler_options options = {});

    // path: the request's path as sent, still percent-encoded, without query or fragment.
    // Fails for a path that names a file the table does not hold; fails and logs when the entry
    // document is missing, or an entry cannot be expanded.
    [[nodiscard]] result<served_asset> serve(std::string_view path) const;

    [[nodiscard]] const asset_table& table() const noexcept { return m_table; }

private:
    const asset_table& m_table;
    request_handler_options m_options;
    content_security_policy m_policy;
};

// Whether the key's last segment has a file extension ("/favicon.ico", "/assets/a.js"): such a
// path asks for a file, and only a client route gets the entry document in place of a missing one.
[[nodiscard]] bool names_a_file(std::string_view key) noexcept;

struct path_resolution {
    std::string key;                    // the key the path asks for, before any fallback
    const asset_entry* entry = nullptr; // what answers it, or nullptr
};

// The key lookup of a request path with all its fallbacks, without expanding anything. No entry
// answers a path that names a file the table does not hold, nor any path when not even
// "/index.html" exists.
[[nodiscard]] path_resolution resolve_request_path(const asset_table& table, std::string_view path);

// Content type by the key's extension; where the extension says nothing, by sniffing the body
// for the font formats (WOFF2, WOFF, TrueType, OpenType).
[[nodiscard]] std::string_view content_type_for(std::string_view key, std::string_view body) noexcept;

} // namespace halvera
