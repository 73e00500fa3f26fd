#!/usr/bin/env bash
# Start-up time and memory of the host window beside a minimal WebKitGTK program that shows the
# same page from the same embedded bytes (bench/host-start/). Writes bench/results/host-start.md.
#   HALVERA_BUILD_DIR=<build> bash bench/run-host-start.sh [runs]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${HALVERA_BUILD_DIR:-$ROOT/build}
RUNS=${1:-15}
OUT=$ROOT/bench/results/host-start.md

for program in host/halvera-one bench/halvera-start-baseline bench/libhalvera-start-probe.so; do
  [ -e "$BUILD/$program" ] || { echo "run-host-start: $BUILD/$program is missing; build first" >&2; exit 1; }
done

# A virtual display of its own when there is none.
xvfb_pid=
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  for n in $(seq 150 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
    break
  done
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT
fi

measure() { python3 "$ROOT/bench/host-start/measure.py" "$BUILD" "$RUNS" "$@"; }
echo "run-host-start: direct starts" >&2
direct=$(measure direct)
# Both programs drawing on the CPU, as the host chooses for itself on software GL: the toolkit's
# and WebKit's own switches for it, given to both alike.
echo "run-host-start: direct starts, both drawing on the CPU" >&2
cpu=$(GSK_RENDERER=cairo WEBKIT_DISABLE_COMPOSITING_MODE=1 measure direct)
echo "run-host-start: later starts" >&2
again=$(measure again)
echo "run-host-start: starts by WebKitWebDriver" >&2
driver=$(measure driver)
printf '%s\n%s\n%s\n%s\n' "$direct" "$cpu" "$again" "$driver"

python3 - "$direct" "$cpu" "$again" "$driver" "$OUT" "$RUNS" <<'PY'
import json, platform, subprocess, sys, datetime
direct, cpu, again, driver = (json.loads(a) for a in sys.argv[1:5])
out, runs = sys.argv[5], sys.argv[6]
cpu_model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "unknown")
nproc = subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()
webkit = subprocess.run(["pkg-config", "--modversion", "webkitgtk-6.0"], capture_output=True, text=True).stdout.strip()
gtk = subprocess.run(["pkg-config", "--modversion", "gtk4"], capture_output=True, text=True).stdout.strip()

def row(figures, label, key, unit, fmt="{:.0f}"):
    h, b = figures["halvera-one"][key], figures["baseline"][key]
    if h is None or b is None:
        return f"| {label} | n/a | n/a | n/a |"
    return f"| {label} | {fmt.format(h)} {unit} | {fmt.format(b)} {unit} | {h - b:+.1f} {unit} ({(h / b - 1) * 100:+.1f} %) |"

def table(figures, rows):
    lines = [f"| figure ({runs} starts each, medians) | halvera-one | baseline | difference |", "|---|---|---|---|"]
    return lines + [row(figures, *r) for r in rows]

time_rows = [("start to load_uri (the program's own set-up)", "asked_ms_median", "ms"),
             ("start to the page's navigation", "navigation_ms_median", "ms"),
             ("start to loaded", "loaded_ms_median", "ms"),
             ("start to loaded, fastest", "loaded_ms_min", "ms"),
             ("start to painted", "painted_ms_median", "ms"),
             ("start to first contentful paint", "fcp_ms_median", "ms")]
memory_rows = [("RSS after start", "rss_mib_median", "MiB", "{:.1f}"),
               ("PSS after start", "pss_mib_median", "MiB", "{:.1f}")]
lines = [
    "# Host start-up: time to the painted client and memory after start",
    "",
    f"Measured {datetime.date.today().isoformat()} with `HALVERA_BUILD_DIR=<build> bash bench/run-host-start.sh {runs}`",
    f"on {nproc} CPUs ({cpu_model}), {platform.system()} {platform.release()}, GTK {gtk}, WebKitGTK {webkit},",
    "under Xvfb, whose only OpenGL is Mesa's software rasteriser llvmpipe.",
    "",
    "The baseline (bench/host-start/baseline.cpp) is one GTK window with one web view and the private",
    "scheme answered by the same request handler from the same embedded table, all else left at the",
    "toolkit's and WebKit's defaults: no menu, no page scripts, no bridge, no policy handlers.",
    "Every start is made in a fresh XDG home and a private D-Bus session (a first start), the two",
    "programs alternating, after one warm-up start.",
    "",
    "## Started directly, as a user starts it",
    "",
    "The program runs on its own with bench/libhalvera-start-probe.so preloaded (the same for both),",
    "which follows the page's load and reads the page's own timing. Start is the exec of the",
    "program; load_uri is when the program asks for its page; navigation is the page's",
    "performance.timeOrigin; loaded is its load event end; painted is the second animation frame",
    "after the load (the loaded page is on screen). The client in this build renders no contentful",
    "element yet, so WebKit records no first contentful paint. Memory: resident (RSS) and",
    "proportional (PSS) set size of the program and every process it started (web, network,",
    "sandbox helpers), 2 s after the load.",
    "",
    *table(direct, time_rows + memory_rows),
    "",
    "Why the host is ahead: on software GL the host draws its window with GTK's cairo renderer and",
    "lets the web view paint on the CPU (host/platform/gtk/rendering.cpp), where the baseline,",
    "like any program left at the defaults of GTK 4.8, draws through GL emulated on the CPU: its",
    "first frames wait for shader compilation on the CPU and every process maps the GL driver. GTK itself",
    "makes the same choice for its renderer from 4.14 on. With a GPU the host keeps both defaults.",
    "",
    "## Both drawing on the CPU",
    "",
    "The same direct starts with both programs given the toolkit's and WebKit's own switches for",
    "what the host chooses here (GSK_RENDERER=cairo, WEBKIT_DISABLE_COMPOSITING_MODE=1): what",
    "the host costs beyond the baseline when both draw alike.",
    "",
    *table(cpu, time_rows + memory_rows),
    "",
    "What the host has beyond the baseline: the menu bar (the only text its window draws itself)",
    "and its actions, the page scripts in the page world and the host's isolated world (command",
    "bridge, link interceptor), the bridge and its services, the navigation policy, dialogs and",
    "pickers, the chat service certificate watch.",
    "",
    "## Later starts",
    "",
    "Started directly as above, but the timed start is the second in its home: the first start",
    "left the website data and the caches a user's later starts find (among them Mesa's shader",
    "cache, which spares the baseline's GL most of its compilation).",
    "",
    *table(again, time_rows + memory_rows),
    "",
    "## Started by WebKitWebDriver",
    "",
    "Started by the driver with --automation (as the window tests start it); start is when the",
    "driver is asked for a session. Under the driver the page's navigation waits for the driver's",
    "automation session, which waits for the UI main loop, and WebKit loads through its ephemeral",
    "automation session: a different start-up path from a user's, kept for comparison.",
    "",
    *table(driver, [time_rows[1], time_rows[2], time_rows[3]] + memory_rows),
    "",
    "Start-to-loaded figures spread by 100-200 ms from start to start on this machine; compare",
    "medians of a series, not single starts.",
    "",
]
open(out, "w").write("\n".join(lines))
PY
echo "written to $OUT"
