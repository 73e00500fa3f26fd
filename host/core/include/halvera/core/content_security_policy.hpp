#pragma once

// The security policy as directives, so that the serving code can add script sources to one
// directive without disturbing the others.

#include <string>
#include <string_view>
#include <vector>

namespace halvera {

// The policy as configured for the private origin (130 characters). It has no script-src of its
// own: serving a document adds one from the document's script hashes.
inline constexpr std::string_view configured_security_policy =
    "default-src 'self'; connect-src 'self' https:; img-src 'self' data: blob:; "
    "style-src 'self' 'unsafe-inline'; font-src 'self' data:";

struct policy_directive {
    std::string name;
    std::vector<std::string> sources;

    friend bool operator==(const policy_directive&, const policy_directive&) = default;
};

class content_security_policy {
public:
    content_security_policy() = default;

    // Splits on ';', then on ASCII whitespace; empty directives are dropped and a repeated
    // directive name keeps its first occurrence, as browsers do.
    [[nodiscard]] static content_security_policy parse(std::string_view text);

    [[nodiscard]] const std::vector<policy_directive>& directives() const noexcept { return m_directives; }
    [[nodiscard]] const policy_directive* find(std::string_view name) const noexcept;

    // The directive of that name, created (empty, at the end) when absent.
    policy_directive& directive(std::string_view name);

    // "name source source; name source", in directive order.
    [[nodiscard]] std::string to_string() const;

private:
    std::vector<policy_directive> m_directives;
};

} // namespace halvera
