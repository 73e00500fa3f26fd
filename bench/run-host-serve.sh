#!/usr/bin/env bash
# Serving from the embedded table (bench/host-serve): figures to bench/results/host-serve.md.
# Goal: the entry document in under 100 microseconds.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${HALVERA_BUILD_DIR:-$ROOT/build}
PROGRAM=$BUILD/bench/halvera-bench-host-serve
OUT=$ROOT/bench/results/host-serve.md
[ -x "$PROGRAM" ] || { echo "run-host-serve: $PROGRAM is missing (build first)" >&2; exit 1; }

figures=$("$PROGRAM" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 2>/dev/null)
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
mkdir -p "$(dirname "$OUT")"
{
  echo "# Serving from the embedded table"
  echo
  echo "Goal: the entry document (\"/\": lookup, Brotli expansion, security policy) in under 100 µs."
  echo
  echo "- Command: \`HALVERA_BUILD_DIR=<build> bench/run-host-serve.sh\` (\`./halvera bench\` runs it)"
  echo "- Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(uname -sr)"
  echo "- Date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo "- Build: $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$BUILD/CMakeCache.txt" 2>/dev/null || echo unknown)"
  echo
  echo '```'
  echo "$figures"
  echo '```'
} >"$OUT"
echo "$figures"
echo "run-host-serve: figures written to $OUT" >&2
