#!/usr/bin/env bash
# Opening the settings sheet in real Chromium (bench/settings): figures to bench/results/settings.md.
# Goals: the first opening of a page's life, which fetches the sheet's code, to its first painted
# frame in under 300 ms; later openings in under 100 ms.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/bench/results/settings.md
cd "$ROOT"
npx vite build --config bench/settings/app.config.ts >/dev/null
npx vite build --config bench/settings/vite.config.ts >/dev/null
figures=$(node bench/.scratch/settings/bench/settings-bench.mjs)
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
mkdir -p "$(dirname "$OUT")"
{
  echo "# Opening the settings sheet"
  echo
  echo "Goals: the first opening of a page's life (the sheet's code fetched on that first use) to the"
  echo "sheet's first painted frame in under 300 ms; later openings in under 100 ms."
  echo
  echo "- Command: \`bench/run-settings.sh\` (\`./halvera bench\` runs it)"
  echo "- Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(uname -sr); $(chromium --version 2>/dev/null | head -1) headless"
  echo "- Date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo
  echo "$figures"
  echo
  cat <<'NOTE'
The page is the settings suites' harness (a button, the page's real services, the settings sheet)
built for production, served over loopback HTTP without compression. Time runs from the button's
click to a task queued from the first frame callback after the dialog entered the document, that
is, once the frame that first draws the sheet is rendered. The first opening includes fetching and
evaluating the sheet's chunk and its style sheet, React's first render of the sheet with the
persona studio, and style and layout of the whole window. The opening animation (320 ms, scaling
up from the button and fading in; none when the system asks for reduced motion) starts with that
frame and is not counted.
NOTE
} >"$OUT"
echo "$figures"
echo "run-settings: figures written to $OUT" >&2
