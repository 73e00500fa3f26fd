#!/usr/bin/env bash
# Chat service benchmarks: relay overhead per chunk and throughput of one stream against a direct
# connection to the test upstream, then concurrent streams held for a while. Figures go to
# bench/results/chat-service.md. Takes about three minutes.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${HALVERA_BUILD_DIR:-$ROOT/build}
OUT=$ROOT/bench/results/chat-service.md

cmake --build "$BUILD" --target chat_service_relay_bench chat_service_load_bench halvera-chat-service
BIN=$BUILD/bench/chat-service

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
{
  echo "# Chat service benchmarks"
  echo
  echo "Machine: $(nproc) cores, ${cpu:-unknown CPU}, $(uname -sr). Date: $(date -u +%Y-%m-%d). Build: RelWithDebInfo, clang."
  echo "Command: \`bench/run-chat-service.sh\` (HALVERA_BUILD_DIR=$BUILD)."
  echo
  echo "Everything runs on loopback on this one machine: the test upstream (plain HTTP, in the"
  echo "benchmark process), the chat service (its real binary, HTTPS with its own certificate) and"
  echo "the clients. Latency is measured from the moment a chunk leaves the upstream to the moment"
  echo "its frame is read by the client, on one clock."
  echo
  "$BIN/chat_service_relay_bench" 3000 200000 3
  echo
  echo "## Concurrent streams"
  echo
  echo "Each stream is one chat reply of one upstream chunk every 200 ms; a stream counts as"
  echo "complete only when it ends with \"done\" and holds every chunk. Memory is the service's"
  echo "resident set (VmRSS): before (after three warm-up replies), the peak, and 12 s after the"
  echo "last stream, once idle workers have left."
  echo
  echo "### 200 streams for 60 seconds"
  echo
  "$BIN/chat_service_load_bench" 200 60 || true
  echo
  echo "### Beyond that: 1000 and 2000 streams for 15 seconds (limit raised to fit)"
  echo
  "$BIN/chat_service_load_bench" 1000 15 || true
  echo
  "$BIN/chat_service_load_bench" 2000 15 || true
  echo
  echo "### 300 streams against the default limit of 256"
  echo
  echo "Streams over the limit are answered at once with an \"error\" event of kind \"failed\""
  echo "(\"The chat service is answering too many replies at once. Try again in a moment.\")."
  echo
  "$BIN/chat_service_load_bench" 300 5 256 | head -n 5 || true
} | tee "$OUT.new"
mv "$OUT.new" "$OUT"
echo "figures written to $OUT" >&2
