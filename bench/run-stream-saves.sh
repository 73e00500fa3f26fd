#!/usr/bin/env bash
# Snapshot saves during a 20-second streaming reply, in Chromium and in the real window
# (bench/conversation/stream-saves-bench.ts). Writes bench/results/stream-saves.md.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
source bench/support/conversation-bench.sh
conversation_bench stream-saves "Saves while a reply streams" \
"Goal: during a 20-second reply, no snapshot save before the final render and one after it." \
"How it is read. Every put into the database's \"snapshots\" store is noted by the page (the store
writes the whole snapshot in one put), with what the saved record held of the reply, against the
send, the reply's first text on screen and its final render (its card no longer marked running).
The reply is the streaming benchmark's 40,000 characters in 2,000 deltas at 100 per second."
