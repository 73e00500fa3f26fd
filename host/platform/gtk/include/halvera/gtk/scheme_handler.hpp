#pragma once

// The private origin in the web view: the `halvera` scheme, registered as secure (so the page is
// a secure context) and CORS-enabled, answered from memory by the core's request handler.

#include <webkit/webkit.h>

#include "halvera/core/request_handler.hpp"

namespace halvera::gtk {

// The handler must outlive the context.
void register_private_scheme(WebKitWebContext* context, const request_handler& handler);

// Whether a navigation to this address stays inside the private origin (same scheme, host and
// no port or user), or is one of the empty documents a frame starts with.
[[nodiscard]] bool stays_in_private_origin(const char* address);

// Whether the address is an object address ("blob:") the private origin's page made: how the
// page hands over a file it built (an export, a backup) for saving.
[[nodiscard]] bool is_private_object_address(const char* address);

} // namespace halvera::gtk
