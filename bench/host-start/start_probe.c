// Preloaded into a program under measurement (LD_PRELOAD), the same library for the host and the
// baseline, so that start-up is timed the way a user starts the program: no driver, no
// automation session in between. It stands in front of webkit_web_view_load_uri, follows that
// view's load, and once the page has loaded and drawn its next two frames writes the page's own
// timing as one JSON line to the file named by HALVERA_START_PROBE_OUT:
//   {"asked": <when load_uri was called, ms since the epoch>,
//    "origin": <performance.timeOrigin, ms since the epoch>, "loaded": <loadEventEnd>,
//    "painted": <time of the second animation frame after load>, "fcp": <first-contentful-paint
//    or null>, "shown": <the first frame drawn after HALVERA_START_PROBE_SHOWN (a script
//    expression) became true, or null without it>}   (all but origin in ms from origin)
// With HALVERA_START_PROBE_SEED naming a file, it instead runs that file once the page has loaded,
// as the body of an async function (a seeding script that writes the stored workspace), and
// writes {"asked": ..., "seeded": <what the script returned>}.
// Nothing else about the program changes; without the variables the library does nothing.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

#include <webkit/webkit.h>

// The page's strict policy allows no eval, so the condition (HALVERA_START_PROBE_SHOWN, a script
// expression checked in every frame) is written into the script's text; the time taken is that of
// the frame after the one in which it held, i.e. the page has been drawn with it.
static const char timing_script[] =
    "while (document.readyState !== 'complete' ||"
    "       performance.getEntriesByType('navigation')[0].loadEventEnd === 0)"
    "  await new Promise(r => setTimeout(r, 5));"
    "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));"
    "const painted = performance.now();"
    "const test = () => (%s);"
    "let seen = null;"
    "for (let i = 0; i < 3000 && !test(); i += 1) await new Promise(r => requestAnimationFrame(r));"
    "if (test()) seen = await new Promise(r => requestAnimationFrame(() => r(performance.now())));"
    "const nav = performance.getEntriesByType('navigation')[0];"
    "const fcp = performance.getEntriesByName('first-contentful-paint')[0];"
    "return JSON.stringify({ origin: performance.timeOrigin, loaded: nav.loadEventEnd, painted,"
    "                        fcp: fcp ? fcp.startTime : null, shown: %s });";

// Runs the seeding file, written in as the body of an async function, once the page has loaded.
static const char seed_script[] = "while (document.readyState !== 'complete') await new Promise(r => setTimeout(r, 5));"
                                  "const run = async () => {\n%s\n};"
                                  "return JSON.stringify({ seeded: await run() });";

// When the program asked for its page (ms since the epoch): what comes before it is the
// program's own start-up, what comes after it WebKit's.
static gint64 asked_at_ms;

static void write_line(const char* text) {
    const char* path = getenv("HALVERA_START_PROBE_OUT");
    FILE* out = path ? fopen(path, "w") : NULL;
    if (!out) return;
    fprintf(out, "%s\n", text);
    fclose(out);
}

static void write_error(const char* message) {
    char* reason = g_strescape(message, NULL);
    char* line = g_strdup_printf("{\"error\": \"%s\"}", reason);
    write_line(line);
    g_free(line);
    g_free(reason);
}

static void on_timing(GObject* view, GAsyncResult* result, gpointer unused) {
    (void)unused;
    GError* error = NULL;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (!value) {
        write_error(error ? error->message : "no value");
        g_clear_error(&error);
        return;
    }
    char* timing = jsc_value_to_string(value);
    // The page's object, with the time of the request added in front.
    char* line = g_strdup_printf("{\"asked\": %" G_GINT64_FORMAT ", %s", asked_at_ms, timing + 1);
    write_line(line);
    g_free(line);
    g_free(timing);
    g_object_unref(value);
}

// By its id: a function is no data pointer, so it is not handed over as one.
static gulong load_changed_handler;

static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer unused) {
    (void)unused;
    if (event != WEBKIT_LOAD_FINISHED) return;
    g_signal_handler_disconnect(view, load_changed_handler);
    load_changed_handler = 0;
    const char* seed_path = getenv("HALVERA_START_PROBE_SEED");
    char* script = NULL;
    if (seed_path) {
        char* body = NULL;
        GError* error = NULL;
        if (!g_file_get_contents(seed_path, &body, NULL, &error)) {
            write_error(error->message);
            g_clear_error(&error);
            return;
        }
        script = g_strdup_printf(seed_script, body);
        g_free(body);
    } else {
        const char* shown = getenv("HALVERA_START_PROBE_SHOWN");
        script = shown ? g_strdup_printf(timing_script, shown, "seen") : g_strdup_printf(timing_script, "true", "null");
    }
    webkit_web_view_call_async_javascript_function(view, script, -1, NULL, NULL, NULL, NULL, on_timing, NULL);
    g_free(script);
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
    static void (*real)(WebKitWebView*, const gchar*);
    if (!real) real = (void (*)(WebKitWebView*, const gchar*))dlsym(RTLD_NEXT, "webkit_web_view_load_uri");
    asked_at_ms = g_get_real_time() / 1000;
    if (getenv("HALVERA_START_PROBE_OUT") && load_changed_handler == 0) {
        load_changed_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
    }
    real(view, uri);
}
