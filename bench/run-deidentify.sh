#!/usr/bin/env bash
# De-identification against the project's evaluation sets (bench/deidentify): figures to
# bench/results/deidentify.md. Goals: recall >= 90 % overall and >= 98 % for registered
# participants' names in any form, precision >= 95 %, under 2 ms per message (median, Node, with
# the recogniser).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/bench/results/deidentify.md
cd "$ROOT"
npx vite build --config bench/deidentify/vite.config.ts >/dev/null
figures=$(node bench/.scratch/deidentify/deidentify-bench.mjs)
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
mkdir -p "$(dirname "$OUT")"
{
  echo "# De-identification"
  echo
  echo "Goals: recall (gold spans whose every letter and digit was replaced) of at least 90 % overall"
  echo "and 98 % for registered participants' names in any form; precision (replacements that hit an"
  echo "identifying span) of at least 95 %; under 2 ms per message (median, Node) with the recogniser."
  echo "For comparison, published: Presidio out of the box recalled 0.74 and Philter 0.79 on UK clinical"
  echo "documents; the best i2b2 2014 systems reached F1 0.936. Those are other corpora: the figures"
  echo "below are on this project's own small synthetic sets."
  echo
  echo "- Command: \`bench/run-deidentify.sh\` (\`./halvera bench\` runs it)"
  echo "- Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(uname -sr); Node $(node --version)"
  echo "- Date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo
  echo "$figures"
} >"$OUT"
echo "$figures"
echo "run-deidentify: figures written to $OUT" >&2
