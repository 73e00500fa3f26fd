#!/usr/bin/env bash
# One display frame of a streaming reply (bench/reply): figures to bench/results/reply.md.
# Goal: the word hold-back costs the same per frame however long the reply has grown, and a whole
# frame (hold-back and parse) stays far inside one 16 ms display frame for a 40,000-character reply.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/bench/results/reply.md
cd "$ROOT"
npx vite build --config bench/reply/vite.config.ts >/dev/null
figures=$(node bench/.scratch/reply/reply-bench.mjs)
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
mkdir -p "$(dirname "$OUT")"
{
  echo "# A frame of a streaming reply"
  echo
  echo "Goal: the word hold-back costs the same per frame however long the reply has grown (it segments"
  echo "only what came since the previous cut), and a whole frame, hold-back and parse of the text up to"
  echo "the cut, stays far inside one 16 ms display frame for a 40,000-character reply. A frame every 40"
  echo "characters; medians of 3 runs after one warm-up; Node's ICU word segmenter."
  echo
  echo "- Command: \`bench/run-reply.sh\` (\`./halvera bench\` runs it)"
  echo "- Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(uname -sr); Node $(node --version)"
  echo "- Date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo
  echo "$figures"
} >"$OUT"
echo "$figures"
echo "run-reply: figures written to $OUT" >&2
