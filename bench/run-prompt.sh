#!/usr/bin/env bash
# Prompt assembly and streaming reply parsing (bench/prompt): figures to bench/results/prompt.md.
# Goals: assembleChatPrompt over a 200-turn branch of about 24,000 estimated tokens in under 5 ms
# (median, Node), growing linearly with the branch; parseReplyText linear in the text per frame.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=$ROOT/bench/results/prompt.md
cd "$ROOT"
npx vite build --config bench/prompt/vite.config.ts >/dev/null
figures=$(node bench/.scratch/prompt/prompt-bench.mjs)
cpu=$(lscpu 2>/dev/null | sed -n 's/^Model name:[[:space:]]*//p' | head -1)
mkdir -p "$(dirname "$OUT")"
{
  echo "# Prompt assembly and reply parsing"
  echo
  echo "Goals: \`assembleChatPrompt\` over a 200-turn branch of about 24,000 estimated tokens with 5"
  echo "participants (nicknames on) and a dozen identifiers per turn in under 5 ms (median, Node) with"
  echo "the recogniser loaded and what was found kept per turn text, as a conversation assembles reply"
  echo "after reply; the first table reads every turn afresh (nothing kept), its cost growing linearly"
  echo "with the branch; \`parseReplyText\` on a 20,000-character reply re-parsed every 40 characters,"
  echo "linear in the text per frame rather than quadratic."
  echo
  echo "- Command: \`bench/run-prompt.sh\` (\`./halvera bench\` runs it)"
  echo "- Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(uname -sr); Node $(node --version)"
  echo "- Date: $(date -u +%Y-%m-%dT%H:%M:%SZ)"
  echo
  echo "$figures"
} >"$OUT"
echo "$figures"
echo "run-prompt: figures written to $OUT" >&2
