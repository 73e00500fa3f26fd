#!/usr/bin/env bash
# Gathers the figures each benchmark wrote under bench/results/ into bench/RESULTS.md.
set -euo pipefail
cd "$(dirname "$0")"
{
  echo "# Benchmark results"
  echo
  echo "Each section is written by its benchmark (\`./halvera bench\` runs them all, then this script);"
  echo "every section names its command, machine and date."
  # The long-standing sections first, in their order, then every other section by name.
  first=(results/host-serve.md results/host-start.md results/sse.md results/store.md results/prompt.md results/chat-service.md)
  rest=()
  for file in results/*.md; do
    [[ " ${first[*]} " == *" $file "* ]] || rest+=("$file")
  done
  for file in "${first[@]}" "${rest[@]}"; do
    [ -f "$file" ] || continue
    echo
    # Each section's own heading moves one level down under this page's title.
    sed -e 's/^#/##/' "$file"
  done
} > RESULTS.md
