#pragma once

// The scripts the host puts into every document of the private origin before the client's own
// scripts run.
//
// The command bridge lives in two script worlds. The message handler is registered only in the
// host's own isolated world, and the host-world script is injected only into the top frame of
// documents of the private origin: a subframe, or a document of any other origin, has no way to
// reach the handler at all. The page world gets a small `window.__HALVERA__.invoke(command, args)`
// that hands the call to the host world as a DOM event (the DOM is shared between worlds, the
// script objects are not) and resolves with the answer that comes back the same way.

#include <span>
#include <string_view>

#include <webkit/webkit.h>

namespace halvera::gtk {

inline constexpr const char* host_world_name = "halvera-host";
inline constexpr const char* message_handler_name = "halvera";

enum class script_world { page, host };

struct page_script {
    std::string_view source;
    script_world world = script_world::page;
};

// Host world: forwards page calls to the message handler and their answers back.
[[nodiscard]] page_script bridge_relay_script() noexcept;
// Page world: window.__HALVERA__.invoke(command, args) -> Promise of the JSON result; rejects
// with the error text.
[[nodiscard]] page_script bridge_page_script() noexcept;
// Host world: a click on a link with target "_blank" and an http, https, mailto or tel address
// goes to the system's default handler instead of a new browsing context.
[[nodiscard]] page_script link_interceptor_script() noexcept;

// Adds the scripts, in order, for the top frame of the private origin's documents.
void install_page_scripts(WebKitUserContentManager* manager, std::span<const page_script> scripts);

} // namespace halvera::gtk
