// Start-up on a large stored workspace, in the real window beside the minimal WebKitGTK program that
// shows the same client: 10,000 items (50 conversations of 160 turns and 2,000 board notes) are
// written into each program's own database by a first start, a second start settles them, and a
// third is timed from the program's exec to the first frame drawn with the active conversation's
// cards (bench/host-start/measure.py, mode "workspace"). Prints the Markdown figures.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { boardNotes, seededConversation } from './replies.ts';
import { seedPayload, seedScript } from './seed.ts';
import { repoRoot } from '../../tests/support/paths.ts';

const RUNS = Number(process.env.START_BENCH_RUNS ?? 5);
const CONVERSATIONS = 50;
const TURNS = 160;
const NOTES = 2000;
const build = process.env.HALVERA_BUILD_DIR ?? join(repoRoot, 'build');

const conversations = Array.from({ length: CONVERSATIONS }, (_, i) =>
  seededConversation(`chat-start-${i}`, `Clinic follow-up ${i + 1}`, TURNS, 100 + i, { min: 200, max: 900 }),
);
const items = [...conversations.flatMap((c) => c.items), ...boardNotes('ws-default', NOTES, 7)];
const payload = seedPayload(conversations.map((c) => c.workspace), items, conversations[0]!.workspace.id);

const scratch = join(repoRoot, 'bench/.scratch');
mkdirSync(scratch, { recursive: true });
const seedFile = join(scratch, 'start-workspace-seed.js');
writeFileSync(seedFile, seedScript(payload));
// The conversation the window opens on (every start opens on the sample conversation) is drawn:
// its surface holds one of its turn cards, and the seeded conversations are listed (the stored
// workspace was loaded, not an empty one).
const shown = `document.querySelector('section.conversation-surface article, section.conversation-surface [role="article"]') !== null && document.body.textContent.includes(${JSON.stringify(conversations[1]!.workspace.name)})`;

interface ProgramFigures {
  runs: number;
  asked_ms_median: number;
  loaded_ms_median: number;
  painted_ms_median: number;
  fcp_ms_median: number | null;
  shown_ms_median: number | null;
  shown_ms: (number | null)[];
  rss_mib_median: number;
  pss_mib_median: number;
  seeded: (number | null)[];
}

const output = execFileSync('python3', [join(repoRoot, 'bench/host-start/measure.py'), build, String(RUNS), 'workspace'], {
  env: { ...process.env, HALVERA_START_SEED: seedFile, HALVERA_START_SHOWN: shown, GSK_RENDERER: 'cairo', WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
  encoding: 'utf8',
  stdio: ['ignore', 'pipe', 'inherit'],
});
const summary = JSON.parse(output) as { halvera: ProgramFigures; 'halvera-one': ProgramFigures; baseline: ProgramFigures };
const host = summary['halvera-one'];
const base = summary.baseline;
for (const [name, figures] of [['halvera-one', host], ['baseline', base]] as const) {
  if (figures.seeded.some((n) => n !== items.length)) throw new Error(`${name}: the seeding start wrote ${figures.seeded.join(', ')} items, not ${items.length}`);
  if (figures.shown_ms.some((n) => n === null)) throw new Error(`${name}: the seeded conversation was not drawn in every start (${figures.shown_ms.join(', ')})`);
}

const f = (v: number | null) => (v === null ? 'none recorded' : `${Math.round(v)} ms`);
const diff = (a: number | null, b: number | null) =>
  a === null || b === null ? '' : `${a - b >= 0 ? '+' : ''}${(a - b).toFixed(0)} ms (${a - b >= 0 ? '+' : ''}${(((a - b) / b) * 100).toFixed(1)} %)`;
const bytes = seedScript(payload).length;
const lines = [
  `- workspace: ${items.length.toLocaleString('en')} items (${CONVERSATIONS} conversations of ${TURNS} turns with Markdown answers of 200 to 900 characters, and ${NOTES.toLocaleString('en')} board notes), ${(bytes / 1e6).toFixed(1)} MB as stored, the window opening on the sample conversation as every start does`,
  `- both programs on the CPU (GSK_RENDERER=cairo, WEBKIT_DISABLE_COMPOSITING_MODE=1: the host's own choice on software GL, given to both), ${RUNS} starts each, alternating, medians`,
  '',
  `| figure | halvera-one | baseline | difference |`,
  `|---|---|---|---|`,
  `| start to load_uri (the program's own set-up) | ${f(host.asked_ms_median)} | ${f(base.asked_ms_median)} | ${diff(host.asked_ms_median, base.asked_ms_median)} |`,
  `| start to the entry document loaded | ${f(host.loaded_ms_median)} | ${f(base.loaded_ms_median)} | ${diff(host.loaded_ms_median, base.loaded_ms_median)} |`,
  `| start to first contentful paint | ${f(host.fcp_ms_median)} | ${f(base.fcp_ms_median)} | ${diff(host.fcp_ms_median, base.fcp_ms_median)} |`,
  `| start to the first frame drawn with the conversation's cards | ${f(host.shown_ms_median)} | ${f(base.shown_ms_median)} | ${diff(host.shown_ms_median, base.shown_ms_median)} |`,
  `| the same, each start | ${host.shown_ms.join(', ')} ms | ${base.shown_ms.join(', ')} ms | |`,
  `| resident memory 2 s after the load (all processes) | ${host.rss_mib_median.toFixed(1)} MiB | ${base.rss_mib_median.toFixed(1)} MiB | ${diff(host.rss_mib_median, base.rss_mib_median).replace(/ ms/, ' MiB')} |`,
  `| proportional memory (PSS) | ${host.pss_mib_median.toFixed(1)} MiB | ${base.pss_mib_median.toFixed(1)} MiB | ${diff(host.pss_mib_median, base.pss_mib_median).replace(/ ms/, ' MiB')} |`,
];
console.log(lines.join('\n'));
