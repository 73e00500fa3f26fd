/*
 * Assembles the application's start-up description from the configured constants and the embedded
 * assets, after checking that the entry document exists and the policy parses to at least one
 * directive.
 */
#include "halvera/core/application.hpp"

namespace halvera {

result<application_description> build_application_description(const asset_table& assets) {
    if (assets.find("/index.html") == nullptr) {
        return fail("the embedded asset table has no entry document /index.html");
    }
    if (content_security_policy::parse(configured_security_policy).directives().empty()) {
        return fail("the configured security policy has no directives");
    }
    application_description description;
    description.identity = identity;
    description.window = main_window;
    description.security_policy = std::string(configured_security_policy);
    // Only the address is kept, so the table must outlive the description.
    description.assets = &assets;
    description.grant = default_permission_grant();
    return description;
}

} // namespace halvera
