#pragma once

// The static application description: who the application is, its one window, its policy, its
// table and what the page may call. Built once at start, on a dedicated thread (startup.hpp).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "halvera/core/asset_table.hpp"
#include "halvera/core/command_bridge.hpp"
#include "halvera/core/content_security_policy.hpp"
#include "halvera/private_origin.hpp"
#include "halvera/result.hpp"

namespace halvera {

struct application_identity {
    std::string_view product_name = "Halvera One"; // window title, About panel, document title
    std::string_view version = "0.1.0";
    std::string_view bundle_identifier = "com.brightkeel.halveraone";
    std::array<std::string_view, 5> icons = {
        "icons/halvera/32x32.png", "icons/halvera/128x128.png", "icons/halvera/128x128@2x.png",
        "icons/halvera/icon.icns", "icons/halvera/icon.ico",
    };
};

inline constexpr application_identity identity{};

struct rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
};

struct logical_size {
    int width = 0;
    int height = 0;
};

// Who handles files dropped on the window: the page (as web drop events) or the platform.
enum class file_drop_handling { page, native };

struct window_description {
    std::string_view label = "main";
    std::string_view title = "Halvera One";
    logical_size inner_size{1280, 860};
    logical_size minimum_inner_size{880, 600}; // no maximum; position left to the system
    // The entry document at the root path, not "/index.html", so the client's root route matches.
    std::string_view start_address = private_origin::start_address;
    rgba background{247, 247, 247, 255}; // window and web view, shown before the page paints
    file_drop_handling file_drops = file_drop_handling::page;
    bool decorated = true;
    bool resizable = true;
    bool minimisable = true;
    bool maximisable = true;
    bool closable = true;
    bool visible = true;
    bool focused = true;
    bool full_screen = false;
    bool maximised = false;
    bool transparent = false;
    bool always_on_top = false;
    // The persistent default website-data store, so local storage and the database survive.
    bool persistent_data = true;
};

inline constexpr window_description main_window{};

struct application_description {
    application_identity identity;
    window_description window;
    std::string security_policy; // as configured; documents get their script-src added
    const asset_table* assets = nullptr;
    permission_grant grant;
};

// Checks the pieces and puts them together; fails when the table has no entry document or the
// policy has no directives.
[[nodiscard]] result<application_description> build_application_description(const asset_table& assets);

} // namespace halvera
