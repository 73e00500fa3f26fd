#pragma once

// The origin the client is served from, shared by the host that serves it and the chat service
// that answers only it. The web view keeps local storage and the indexed database per origin, so
// these never change from one version to the next.

#include <string_view>

namespace halvera::private_origin {

inline constexpr std::string_view scheme = "halvera";
inline constexpr std::string_view host = "app";
// As the web view writes a security origin: scheme "://" host, no trailing slash.
inline constexpr std::string_view origin = "halvera://app";
// Where the window points its web view: the root path, so the client's root route matches.
inline constexpr std::string_view start_address = "halvera://app/";

} // namespace halvera::private_origin
