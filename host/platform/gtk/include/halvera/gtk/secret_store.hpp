#pragma once

// The keychain on Linux: generic-password items in the Secret Service's default collection,
// through libsecret. Items carry two attributes, "service" and "account".

#include "halvera/core/services.hpp"

namespace halvera::gtk {

class libsecret_store final : public secret_store {
public:
    [[nodiscard]] result<std::string, keychain_error> read(std::string_view service, std::string_view account) override;
    [[nodiscard]] result<void, keychain_error> write(std::string_view service, std::string_view account,
                                                     std::string_view password) override;
    [[nodiscard]] result<void, keychain_error> remove(std::string_view service, std::string_view account) override;
};

} // namespace halvera::gtk
