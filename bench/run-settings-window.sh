#!/usr/bin/env bash
# Opening the settings sheet in the real window (bench/settings/window-bench.ts): figures to
# bench/results/settings-window.md. Goals: first opening under 300 ms, later openings under 100 ms.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/bench/results/settings-window.md
cd "$ROOT"
npx vite build --config bench/settings/window.config.ts >/dev/null
run=(node bench/.scratch/settings/window/window-bench.mjs)
if [ -z "${DISPLAY:-}" ]; then run=(xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}"); fi
figures=$("${run[@]}")
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
mkdir -p "$(dirname "$OUT")"
{
  echo "# Opening the settings sheet in the real window"
  echo
  echo "Goals: the first opening of a page's life to the sheet's first painted frame in under 300 ms;"
  echo "later openings in under 100 ms."
  echo
  echo "- Command: \`bench/run-settings-window.sh\` (\`./halvera bench\` runs it)"
  echo "- Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(uname -sr); WebKitGTK under Xvfb, the host started by WebKitWebDriver"
  echo "- Date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo
  echo "$figures"
  echo
  cat <<'NOTE'
Each round opens a fresh host window (a fresh page life: the sheet's chunk comes from the embedded
table on its first use) and presses the sidebar's settings button in the page. Time runs from the
press to a task queued from the first frame callback after the dialog entered the document. The
opening animation that starts with that frame is not counted.
NOTE
} >"$OUT"
echo "$figures"
echo "run-settings-window: figures written to $OUT" >&2
