/*
 * Builds error values for secure-storage failures and turns them into one line of English. Each
 * factory starts from a default-constructed error, sets the kind and fills just the slots that
 * kind uses, so the detail string and the number mean different things from kind to kind. text()
 * switches on the kind and reads the same slots back, so a factory and its case must change
 * together.
 */
#include "halvera/core/keychain_error.hpp"

namespace halvera {

keychain_error keychain_error::platform_failure(std::string platform_description) {
    keychain_error e;
    e.m_kind = keychain_error_kind::platform_failure;
    e.m_detail = std::move(platform_description);
    return e;
}

keychain_error keychain_error::no_storage_access(std::string platform_description) {
    keychain_error e;
    e.m_kind = keychain_error_kind::no_storage_access;
    e.m_detail = std::move(platform_description);
    return e;
}

keychain_error keychain_error::no_entry() {
    keychain_error e;
    e.m_kind = keychain_error_kind::no_entry;
    return e;
}

keychain_error keychain_error::bad_encoding() {
    keychain_error e;
    e.m_kind = keychain_error_kind::bad_encoding;
    return e;
}

keychain_error keychain_error::too_long(std::string attribute, std::size_t limit) {
    keychain_error e;
    e.m_kind = keychain_error_kind::too_long;
    // The detail slot holds an attribute's name here, not a platform message: "user" with limit
    // 255 reads "Attribute 'user' is longer than platform limit of 255 chars".
    e.m_detail = std::move(attribute);
    e.m_number = limit;
    return e;
}

keychain_error keychain_error::invalid(std::string attribute, std::string reason) {
    keychain_error e;
    e.m_kind = keychain_error_kind::invalid;
    e.m_detail = std::move(attribute);
    e.m_reason = std::move(reason);
    return e;
}

keychain_error keychain_error::ambiguous(std::size_t count, std::string credentials_description) {
    keychain_error e;
    e.m_kind = keychain_error_kind::ambiguous;
    // The same slot as the limit in too_long; the kind alone tells which of the two it holds.
    e.m_number = count;
    e.m_detail = std::move(credentials_description);
    return e;
}

std::string keychain_error::text() const {
    switch (m_kind) {
    case keychain_error_kind::platform_failure: return "Platform secure storage failure: " + m_detail;
    case keychain_error_kind::no_storage_access: return "Couldn't access platform secure storage: " + m_detail;
    case keychain_error_kind::no_entry: return "No matching entry found in secure storage";
    case keychain_error_kind::bad_encoding: return "Data is not UTF-8 encoded";
    case keychain_error_kind::too_long:
        return "Attribute '" + m_detail + "' is longer than platform limit of " + std::to_string(m_number) + " chars";
    case keychain_error_kind::invalid: return "Attribute " + m_detail + " is invalid: " + m_reason;
    case keychain_error_kind::ambiguous:
        return "Entry is matched by " + std::to_string(m_number) + " credentials: " + m_detail;
    }
    // Reached when m_kind equals none of the enumerators above; without it control would run off
    // the end of a function that must return a string.
    return "Platform secure storage failure: unknown error";
}

} // namespace halvera
