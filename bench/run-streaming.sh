#!/usr/bin/env bash
# A 40,000-character reply streaming at 100 deltas per second, in Chromium and in the real window
# (bench/conversation/streaming-bench.ts). Writes bench/results/streaming.md.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
source bench/support/conversation-bench.sh
conversation_bench streaming "A streaming reply" \
"Goals while a 40,000-character reply with tables, lists and code arrives at 100 deltas per second:
scripting per display frame p95 under 4 ms, no long task over 50 ms, at most one DOM commit per
animation frame, and no finished Markdown block rendered again." \
"How it is read. The real client build in Chromium (served by the development server over the host's
embedded table) and in the real host window (WebKitGTK, started by WebKitWebDriver under Xvfb); in
both the reply arrives over a real SSE stream from the real chat service on the built port, which
relays a loopback upstream sending one piece every 10 ms. A short reply first warms each page. The
figures come from bench/conversation/page-probe.js, evaluated in the loaded page and the same in
both engines: a frame loop of its own marks display frames; the page's frame callbacks are wrapped
and timed together with the microtasks they start (React renders and commits a store change there),
which is the in-page scripting per frame, taken over the frames that ran such a callback between the
reply's first text and its final render; React commits are counted by an accessor on the fiber
root's \`current\`, which React sets once per commit; a Markdown block's renders by its fiber's props
object, which a memoised block that bails out keeps and one that renders replaces (read at every
frame from the fiber tree down, never debug code in the client); long tasks by the Long Tasks API
where the engine has it and, in both, by gaps of more than 50 ms in a chain of zero-delay timers.
In Chromium a second, identical reply in a new page life is traced without the probe (DevTools
timeline categories): scripting per main-thread frame is the union of the script events on the
renderer's main thread between BeginMainThreadFrame events. WebKit's clock steps by 1 ms, so its
in-page figures are whole milliseconds."
