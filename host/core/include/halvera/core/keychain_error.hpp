#pragma once

// What a keychain operation can report. The platform layer (libsecret here, Security.framework
// elsewhere) fills one of these; text() gives the exact wording the page receives.

#include <cstddef>
#include <string>

namespace halvera {

enum class keychain_error_kind {
    platform_failure,  // the keychain itself failed
    no_storage_access, // the keychain could not be reached or unlocked
    no_entry,          // no item matches service and account
    bad_encoding,      // the stored data is not UTF-8
    too_long,          // an attribute exceeds the platform's limit
    invalid,           // an attribute is invalid (an empty account, for one)
    ambiguous,         // more than one item matches
};

class keychain_error {
public:
    [[nodiscard]] static keychain_error platform_failure(std::string platform_description);
    [[nodiscard]] static keychain_error no_storage_access(std::string platform_description);
    [[nodiscard]] static keychain_error no_entry();
    [[nodiscard]] static keychain_error bad_encoding();
    [[nodiscard]] static keychain_error too_long(std::string attribute, std::size_t limit);
    [[nodiscard]] static keychain_error invalid(std::string attribute, std::string reason);
    [[nodiscard]] static keychain_error ambiguous(std::size_t count, std::string credentials_description);

    keychain_error() = default;

    [[nodiscard]] keychain_error_kind kind() const noexcept { return m_kind; }
    [[nodiscard]] std::string text() const;

private:
    keychain_error_kind m_kind = keychain_error_kind::platform_failure;
    std::string m_detail;     // platform description, attribute name, or credentials description
    std::string m_reason;     // for invalid
    std::size_t m_number = 0; // limit for too_long, count for ambiguous
};

} // namespace halvera
