#pragma once

// Signal handlers and other callbacks are called from GLib's C frames, which an exception must
// never unwind: the body of each runs inside guarded(), where anything thrown (in practice only
// a failed allocation) ends, is reported on standard error, and the callback answers as if it had
// done nothing.

#include <exception>
#include <utility>

#include <glib.h>

namespace halvera::gtk {

// Runs body(); true when it returned, false when it threw.
template <typename Body>
bool guarded(const char* where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& failure) {
        g_printerr("halvera-one: %s failed: %s\n", where, failure.what());
    } catch (...) {
        g_printerr("halvera-one: %s failed\n", where);
    }
    return false;
}

// Runs body() and answers what it returns, or `fallback` when it threw.
template <typename Result, typename Body>
Result guarded(const char* where, Result fallback, Body&& body) noexcept {
    Result answer = fallback;
    guarded(where, [&] { answer = std::forward<Body>(body)(); });
    return answer;
}

} // namespace halvera::gtk
