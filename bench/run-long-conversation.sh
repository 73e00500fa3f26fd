#!/usr/bin/env bash
# Opening, scrolling and switching between 500-turn conversations in Chromium and in the real
# window (bench/conversation/long-conversation-bench.ts). Writes bench/results/long-conversation.md.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
source bench/support/conversation-bench.sh
conversation_bench long-conversation "A 500-turn conversation" \
"Goals: opening a 500-turn conversation to its first contentful paint in under 150 ms; scrolling it
without long tasks; switching between two such conversations in under 100 ms." \
"How it is read. The workspace is written straight into the page's IndexedDB snapshot record, then
the page is started again (the start after seeding brings back the sample conversations and is not
counted); every round is a new page life, which opens on the sample conversation. Opening is the
press on the conversation's sidebar card to the first frame drawn with a card of that conversation
in the document, its text in it (the frame callback after it, then a task queued from there): at
the conversation's end when it follows its newest turn, on the card it was held on otherwise (the
first one, after the scroll below). The first opening of each conversation in a page life is
reported apart from later switches. The thread draws only the cards near its view (with a margin
either side, added on the frame after the first): beside the first paint is the time until its
drawn cards have stood still for 150 ms, and how many it drew. Scrolling starts with a wheel
event (the thread stops following its end, as for a user) and then moves the thread 60 px every
display frame from its end to its start; long tasks as in the streaming benchmark (the Long Tasks
API in Chromium, gaps in a zero-delay timer chain in both)."
