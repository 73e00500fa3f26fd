#pragma once

// How the window and the web view draw. Where the only OpenGL is a software rasteriser (a
// machine or virtual desktop without a GPU, a virtual display), drawing through GL emulates a GPU
// on the CPU: the first frames cost hundreds of milliseconds of shader compilation and each
// process maps the GL driver. Drawing directly on the CPU is then faster and smaller, for the
// toolkit (GTK chooses so itself from 4.14 on) and for the web content alike.

#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit/webkit.h>

namespace halvera::gtk {

enum class graphics { gpu, software };

// Whether a GL_RENDERER string names one of Mesa's software rasterisers.
[[nodiscard]] bool is_software_gl_renderer(std::string_view renderer);

// The display's GL_RENDERER string, or empty when the display has no usable OpenGL.
[[nodiscard]] std::string display_gl_renderer(GdkDisplay* display);

// Looks at the display's OpenGL once, before any window exists. On software GL (or none) the
// display's windows are drawn by GTK's cairo renderer, unless the user chose a renderer through
// GSK_RENDERER or the toolkit makes this choice itself. Answers what it found.
graphics choose_window_rendering(GdkDisplay* display);

// Without a GPU the web view paints on the CPU; with one, WebKit's own policy stands.
void apply_web_rendering(WebKitSettings* settings, graphics kind);

} // namespace halvera::gtk
