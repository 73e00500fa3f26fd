#!/usr/bin/env bash
# Start-up time and memory of the host window beside a minimal WebKitGTK program that shows the
# same page from the same embedded bytes (bench/host-start/). Writes bench/results/host-start.md.
#   HALVERA_BUILD_DIR=<build> bash bench/run-host-start.sh [runs]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${HALVERA_BUILD_DIR:-$ROOT/build}
RUNS=${1:-15}
OUT=$ROOT/bench/results/host-start.md

for program in host/halvera-one bench/halvera-start-baseline; do
  [ -x "$BUILD/$program" ] || { echo "run-host-start: $BUILD/$program is missing; build first" >&2; exit 1; }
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

figures=$(python3 "$ROOT/bench/host-start/measure.py" "$BUILD" "$RUNS")
echo "$figures"

python3 - "$figures" "$OUT" "$RUNS" <<'PY'
import json, platform, subprocess, sys, datetime
figures, out, runs = json.loads(sys.argv[1]), sys.argv[2], sys.argv[3]
cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "unknown")
nproc = subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()
webkit = subprocess.run(["pkg-config", "--modversion", "webkitgtk-6.0"], capture_output=True, text=True).stdout.strip()
host, base = figures["halvera-one"], figures["baseline"]
def row(label, key, unit, fmt="{:.0f}"):
    h, b = host[key], base[key]
    if h is None or b is None:
        return f"| {label} | n/a | n/a | n/a |"
    return f"| {label} | {fmt.format(h)} {unit} | {fmt.format(b)} {unit} | {h - b:+.1f} {unit} ({(h / b - 1) * 100:+.1f} %) |"
lines = [
    "# Host start-up: time to the loaded client and memory after start",
    "",
    f"Measured {datetime.date.today().isoformat()} with `HALVERA_BUILD_DIR=<build> bash bench/run-host-start.sh {runs}`",
    f"on {nproc} CPUs ({cpu}), {platform.system()} {platform.release()}, WebKitGTK {webkit}, under Xvfb.",
    "",
    "Both programs are started by WebKitWebDriver with --automation, each start in a fresh XDG home",
    "and a private D-Bus session, alternating, after one warm-up start; medians of the runs.",
    "The baseline (bench/host-start/baseline.cpp) is one GTK window with one web view and the private",
    "scheme answered by the same request handler from the same embedded table: no menu, no page",
    "scripts, no bridge, no policy handlers.",
    "",
    "Start to loaded: from asking the driver for a session (it starts the program at once) to the",
    "entry document's load event end, from the page's own navigation timing; the first paint is the",
    "next frame. WebKit gives no paint entry for a page with nothing contentful yet; a",
    "first-contentful-paint figure appears once the client renders content.",
    "Memory: resident (RSS) and proportional (PSS) set size of the program and all processes it",
    "started (web, network, sandbox helpers), 2 s after the load.",
    "",
    f"| figure ({runs} runs each) | halvera-one | baseline | difference |",
    "|---|---|---|---|",
    row("start to loaded, median", "loaded_ms_median", "ms"),
    row("start to loaded, fastest", "loaded_ms_min", "ms"),
    row("start to first contentful paint, median", "fcp_ms_median", "ms"),
    row("RSS after start, median", "rss_mib_median", "MiB", "{:.1f}"),
    row("PSS after start, median", "pss_mib_median", "MiB", "{:.1f}"),
    "",
    "What the host has beyond the baseline: the menu bar and its actions, the page scripts in the",
    "page world and the host's isolated world (command bridge, link interceptor), the bridge and its",
    "services, the navigation policy, dialogs and pickers, the chat service certificate watch.",
    "Start-to-loaded figures spread by about 100 ms from run to run on this machine.",
    "",
]
open(out, "w").write("\n".join(lines))
PY
echo "written to $OUT"
