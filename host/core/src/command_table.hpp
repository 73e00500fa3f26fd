#pragma once

// The commands and facility requests the bridge answers, as one table: each row names the
// command, the platform service it runs on, whether the window's permission grant governs it, the
// string arguments it takes (decoded in this order) and the handler that runs once the bridge's
// checks have passed. Routing, the permission check, argument decoding and the bridge's error
// texts all read these rows; nothing else compares command names.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "halvera/core/command_bridge.hpp"

namespace halvera::commands {

enum class service { secrets, pickers, errors, opener, dialogs };

// Whether a window needs the command in its permission grant. The facilities' requests are not
// part of the grant: the host honours them for the private origin's main frame alone.
enum class access { by_grant, facility };

inline constexpr std::size_t max_arguments = 2;
using arguments = std::array<std::string, max_arguments>;

// Runs with every argument decoded (arguments[i] belongs to keys[i]) and its service present.
using handler = void (*)(const command_services& services, arguments& args, const command_reply& done);

struct command_spec {
    std::string_view name;
    service needs;
    access governed;
    std::array<std::string_view, max_arguments> keys; // required string arguments; unused ones empty
    handler run;

    [[nodiscard]] constexpr std::size_t argument_count() const noexcept {
        std::size_t count = 0;
        while (count < keys.size() && !keys[count].empty()) ++count;
        return count;
    }
};

// Every row, the six granted commands first, in the order of the default grant.
[[nodiscard]] std::span<const command_spec> table() noexcept;

// The row of exactly that name (case-sensitive), or nullptr.
[[nodiscard]] const command_spec* find(std::string_view name) noexcept;

[[nodiscard]] bool is_available(const command_services& services, service needed) noexcept;

} // namespace halvera::commands
