#include "halvera/gtk/rendering.hpp"

#include <array>

#include <epoxy/gl.h>

#include "halvera/gtk/ref_ptr.hpp"

namespace halvera::gtk {
namespace {

// GTK 4.14 and later leave out their GL renderer on llvmpipe by themselves.
bool toolkit_chooses_for_software_gl() { return gtk_check_version(4, 14, 0) == nullptr; }

} // namespace

bool is_software_gl_renderer(std::string_view renderer) {
    constexpr std::array<std::string_view, 3> rasterisers{"llvmpipe", "softpipe", "Software Rasterizer"};
    for (std::string_view name : rasterisers) {
        if (renderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

std::string display_gl_renderer(GdkDisplay* display) {
    GError* error = nullptr;
    const ref_ptr<GdkGLContext> context = adopt(gdk_display_create_gl_context(display, &error));
    if (!context || !gdk_gl_context_realize(context.get(), &error)) {
        g_clear_error(&error);
        return {};
    }
    gdk_gl_context_make_current(context.get());
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string name = renderer ? renderer : "";
    gdk_gl_context_clear_current();
    return name;
}

graphics choose_window_rendering(GdkDisplay* display) {
    const std::string renderer = display_gl_renderer(display);
    // No usable GL is drawn like software GL: GTK falls back to cairo on its own, and WebKit has
    // nothing to composite with.
    const graphics kind = renderer.empty() || is_software_gl_renderer(renderer) ? graphics::software : graphics::gpu;
    const bool user_chose = g_getenv("GSK_RENDERER") != nullptr;
    if (kind == graphics::software && !user_chose && !toolkit_chooses_for_software_gl()) {
        // The toolkit's per-display choice, which it consults before anything else.
        g_object_set_data_full(G_OBJECT(display), "gsk-renderer", g_strdup("cairo"), g_free);
    }
    return kind;
}

void apply_web_rendering(WebKitSettings* settings, graphics kind) {
    // With a GPU, WebKit's own policy stands.
    if (kind == graphics::software) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

} // namespace halvera::gtk
