# Sourced by the conversation benchmarks: builds them, runs one, and writes its result file with
# the command, the machine (and how busy it was) and the date, then the benchmark's own notes.
#   conversation_bench <name> <title> <goals text> <notes text>
conversation_bench() {
  local name=$1 title=$2 goals=$3 notes=$4
  local out="$ROOT/bench/results/$name.md" figures load_before load_after cpu
  source "$ROOT/bench/support/virtual-display.sh"
  export HALVERA_BUILD_DIR=${HALVERA_BUILD_DIR:-$ROOT/build}
  npx vite build --config bench/conversation/vite.config.ts >/dev/null
  load_before=$(cut -d' ' -f1-3 /proc/loadavg)
  figures=$(node "bench/.scratch/conversation/$name-bench.mjs")
  load_after=$(cut -d' ' -f1-3 /proc/loadavg)
  cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
  mkdir -p "$(dirname "$out")"
  {
    echo "# $title"
    echo
    echo "$goals"
    echo
    echo "- Command: \`bench/run-$name.sh\` (\`./halvera bench\` runs it)"
    echo "- Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(uname -sr); $(chromium --version 2>/dev/null | head -1) headless;" \
      "WebKitGTK $(pkg-config --modversion webkitgtk-6.0) under Xvfb (Mesa llvmpipe only); load average $load_before before, $load_after after (a machine shared with other work)"
    echo "- Date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
    echo
    echo "$figures"
    echo
    echo "$notes"
  } >"$out"
  echo "$figures"
  echo "run-$name: figures written to $out" >&2
}
