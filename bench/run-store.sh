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
closed around each operation as the store does, with no code of ours around it.

The section after the table takes the bare put and get apart (its put and get columns include
opening the database and, for the JSON shape, writing and parsing the text). Two costs add up and
neither can be taken out while the snapshot stays one record, rewritten whole, in a database
opened and closed around each operation, and committed before the save answers. Turning 10,000
item objects into bytes and back costs about as much as JSON text of them does, so a record that
carries its items as one JSON text only moves the same work from the browser's clone into
JSON.stringify and JSON.parse (measured both ways: no faster). And moving the 6 MB alone through
the database, as one flat text with no objects in it, already takes most of the 50 ms both ways.
Relaxed durability, items as a list of per-item JSON texts, a Blob or a byte array of the text, and
a gzip-compressed text were measured too, once, on 2026-12-18 with a one-off script on this machine,
at 10,000 items (ms, put / get, the record's items in that form, encoding included): relaxed 68 / -, per-item texts 64 / 62, Blob 108 / 58, bytes
100 / 52, gzip 158 / 80 (gzip alone 114 ms for 5.9 MB), against 74 / 61 for the record as stored
in the same run. None is below the goal; the goal of 50 ms at 10,000 items is not met on this
machine, and the snapshot keeps its stored shape (items as a list of objects).
NOTE
} > bench/results/store.md
cat bench/results/store.md
