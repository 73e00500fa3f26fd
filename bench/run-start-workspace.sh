#!/usr/bin/env bash
# Start-up on a 10,000-item stored workspace in the real window, beside the minimal WebKitGTK
# program showing the same client (bench/conversation/start-workspace-bench.ts with
# bench/host-start/measure.py). Writes bench/results/start-workspace.md.
#   HALVERA_BUILD_DIR=<build> START_BENCH_RUNS=<n> bash bench/run-start-workspace.sh
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
source bench/support/conversation-bench.sh
conversation_bench start-workspace "Start with a 10,000-item workspace" \
"Goal: the time from starting the program to the first frame that shows the conversation, with a
10,000-item workspace stored, in the real window beside the minimal WebKitGTK program that shows
the same client from the same embedded bytes, like for like (both drawing on the CPU)." \
"How it is read. Each start is made in a fresh XDG home and a private D-Bus session. In it a first
start runs the seeding script through bench/libhalvera-start-probe.so once the page has loaded (it
waits for the loaded board, then writes the workspace as the page's snapshot record, straight into
IndexedDB), a second start lets the client settle it (it brings back its sample conversations and
saves), and the third start is timed: from the exec of the program to the frame after the first one
in which the conversation surface holds a turn card (the window opens on the sample conversation, as every start does) (the probe checks every animation
frame). The baseline (bench/host-start/baseline.cpp) keeps its website data in the same home, so it
loads the same stored workspace; the two programs alternate after one warm-up start. Memory as in
bench/results/host-start.md."
