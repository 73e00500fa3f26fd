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
Save is `persistWorkspaceSnapshot` (stripping temporary conversations, the next version, one put
of the whole record in a fresh transaction, the broadcast to other windows). Load is the
persistent adapter's `loadSnapshot` (open, one get, close, then every item, block and workspace
validated field by field). Boot is navigation start to the moment the board root reports its
board loaded, with the built client served by the development server over the embedded table
(asked for uncompressed bytes: its on-the-fly Brotli costs about 0.55 s per entry script and is
not what the host does); the first render of the board root, before the load, is the last column. Items are conversation
turns with one text block (four in five) and library notes, about 600 bytes each as JSON. The
last column is the floor the platform sets: the same record put into and read back from a bare
database, opened and closed around each operation as the store does, with no code of ours around
it. Reading through a freshly opened connection is what a boot does; it is the bulk of the load.
NOTE
} > bench/results/store.md
cat bench/results/store.md
