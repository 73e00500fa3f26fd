#!/usr/bin/env bash
# Saving and loading a workspace snapshot of 1,000 to 50,000 items in real Chromium against its
# real IndexedDB, and boot of the built client to the loaded board root. Needs the build folder
# (the development server and the client build): HALVERA_BUILD_DIR, as ./halvera bench sets it.
# Writes bench/results/store.md.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

npx vite build --config bench/store/vite.config.ts >/dev/null
figures=$(node bench/.scratch/store/store-bench.mjs)

mkdir -p bench/results
{
  echo "# The on-device store: snapshot save, load and boot"
  echo
  echo "- command: \`bash bench/run-store.sh\` with HALVERA_BUILD_DIR set to a built tree (also run by \`./halvera bench\`)"
  echo "- machine: $(nproc) logical CPUs, $(lscpu | sed -n 's/^Model name:[[:space:]]*//p' | head -1), $(chromium --version 2>/dev/null | head -1) headless"
  echo "- date: $(date -u +%Y-%m-%d)"
  echo
  echo "$figures"
  echo
  cat <<'NOTE'
Save is `persistWorkspaceSnapshot`: stripping temporary conversations, the next version, one put
of the whole record in a freshly opened database. The copy posted to other windows is cloned in a
task of its own right after the save has answered (about 30 ms at 10,000 items) and is not
counted. Load is the persistent adapter's `loadSnapshot`: open, one get, close, then every item,
block and workspace validated field by field (about 10 ms at 10,000 items once warm). Boot is
navigation start to the moment the board root reports its board loaded, with the built client
served by the development server over the embedded table, asked for uncompressed bytes (its
on-the-fly Brotli costs about 0.55 s per entry script, which the host does not do); the column
after it is the board root's first render, before the load. Items are conversation turns with one
text block (four in five) and library notes, about 600 bytes each as JSON. The last column is the
floor the platform sets: the same record put into and read back from a bare database, opened and
closed around each operation as the store does, with no code of ours around it. The browser's
structured clone of a record of this many objects is the bulk of both save and load.
NOTE
} > bench/results/store.md
cat bench/results/store.md
