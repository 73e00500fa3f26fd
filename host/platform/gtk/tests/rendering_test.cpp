// Which renderer draws the window and the web view: on software GL the CPU paths, elsewhere the
// toolkit's and WebKit's own choice. Runs against the display the suite runs under.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "halvera/gtk/rendering.hpp"

namespace {

using halvera::gtk::graphics;

TEST(rendering, software_rasterisers_are_told_apart_from_gpu_drivers) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        // Hardware drivers built on LLVM name it too, without being a software rasteriser.
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Intel(R) Xe Graphics)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(halvera::gtk::is_software_gl_renderer(c.renderer), c.software) << c.renderer;
    }
}

TEST(rendering, the_window_is_drawn_on_the_cpu_exactly_when_the_display_has_only_software_gl) {
    g_unsetenv("GSK_RENDERER");
    if (!gtk_init_check()) GTEST_SKIP() << "no display";
    GdkDisplay* display = gdk_display_get_default();
    const std::string renderer = halvera::gtk::display_gl_renderer(display);
    const bool software = renderer.empty() || halvera::gtk::is_software_gl_renderer(renderer);

    EXPECT_EQ(halvera::gtk::choose_window_rendering(display), software ? graphics::software : graphics::gpu)
        << "GL renderer: " << renderer;

    GtkWidget* window = gtk_window_new();
    gtk_widget_realize(window);
    const std::string renderer_type = G_OBJECT_TYPE_NAME(gtk_native_get_renderer(GTK_NATIVE(window)));
    EXPECT_EQ(renderer_type == "GskCairoRenderer", software)
        << "GL renderer: " << renderer << ", window: " << renderer_type;
    gtk_window_destroy(GTK_WINDOW(window));
}

TEST(rendering, a_renderer_the_user_chose_is_left_alone) {
    if (!gtk_init_check()) GTEST_SKIP() << "no display";
    // A second connection is a display of its own, free of what the other test chose.
    GdkDisplay* display = gdk_display_open(gdk_display_get_name(gdk_display_get_default()));
    ASSERT_NE(display, nullptr);
    g_setenv("GSK_RENDERER", "gl", TRUE);
    halvera::gtk::choose_window_rendering(display);
    g_unsetenv("GSK_RENDERER");
    EXPECT_EQ(g_object_get_data(G_OBJECT(display), "gsk-renderer"), nullptr);
    gdk_display_close(display);
}

} // namespace
