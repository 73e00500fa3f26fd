// Two conversations of 500 turns each (Markdown answers of 400 to 1,600 characters) stored in the
// page's IndexedDB, in Chromium and in the real window: opening one from the sidebar to the first
// painted frame that shows it, scrolling it end to end, and switching between the two.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { engineLabel, installProbe, openRealWindow, startChromiumPages, startClientServer, type BenchPage, type Engine } from './pages.ts';
import { ACTIVE_IS_BODY, OPEN_CONVERSATION_BODY } from './page-steps.ts';
import { seededConversation } from './replies.ts';
import { SEED_BODY, seedPayload } from './seed.ts';
import { startStreamPeer } from './stream-peer.ts';
import { max, median, ms } from './stats.ts';
import { repoRoot } from '../../tests/support/paths.ts';

const TURNS = Number(process.env.LONG_BENCH_TURNS ?? 500);
const ROUNDS = Number(process.env.LONG_BENCH_ROUNDS ?? 3);
const SWITCHES = Number(process.env.LONG_BENCH_SWITCHES ?? 10);
const ENGINES = (process.env.LONG_BENCH_ENGINES ?? 'chromium,webkit').split(',') as Engine[];
const SCROLL_PX_PER_FRAME = 60;
const SHOTS = join(repoRoot, 'bench/.scratch/screens');
// A diagnostic knob: a timeline of the main thread around each switch and each scroll hold
// (bench/conversation/task-probe.js), written to stderr.
const TASKS = process.env.LONG_BENCH_TASKS === '1';
const taskProbeText = TASKS ? readFileSync(join(repoRoot, 'bench/conversation/task-probe.js'), 'utf8') : '';

// Every start opens on the sample conversation; the long ones are opened from the sidebar.
const small = seededConversation('chat-bench-small', 'Follow-up questions', 10, 1);
const first = seededConversation('chat-bench-long-a', 'Year of home readings', TURNS, 2);
const second = seededConversation('chat-bench-long-b', 'Medication history', TURNS, 3);
const payload = seedPayload([small.workspace, first.workspace, second.workspace], [...small.items, ...first.items, ...second.items], small.workspace.id);

interface Painted {
  /** The press, on the page's clock: an engine's own periodic work shows at the same page times. */
  at: number;
  inDocument: number;
  painted: number;
  /** Cards in the first painted frame. */
  cards: number;
  /** Press to the thread's drawn cards standing still. */
  settled: number;
  /** Cards drawn once it has settled. */
  settledCards: number;
}

interface ScrollFigures {
  frames: number;
  distance: number;
  longTasks: number[];
  longTaskApi: boolean;
  timerGaps: number[];
  frameIntervals: number[];
}

interface EngineFigures {
  engine: Engine;
  open: Painted[];
  openSecond: Painted[];
  switches: Painted[];
  scroll: ScrollFigures[];
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function openConversation(page: BenchPage, conversation: typeof first): Promise<Painted> {
  if (TASKS) {
    const from = await page.run<number>('window.__tasks.chain(true); window.__tasks.take(Infinity); return performance.now();');
    const painted = await openTimed(page, conversation);
    await sleep(300);
    const timeline = await page.run<unknown[]>('const out = window.__tasks.take(args.from); window.__tasks.chain(false); return out;', { from });
    process.stderr.write(`switch to ${conversation.workspace.id}: ${JSON.stringify(painted)}\n${JSON.stringify(timeline)}\n`);
    return painted;
  }
  return openTimed(page, conversation);
}

async function openTimed(page: BenchPage, conversation: typeof first): Promise<Painted> {
  const painted = await page.run<Painted>(OPEN_CONVERSATION_BODY, { id: conversation.workspace.id, ids: conversation.items.map((item) => item.id), total: TURNS });
  if (!(await page.run<boolean>(ACTIVE_IS_BODY, { id: conversation.workspace.id }))) throw new Error(`${conversation.workspace.id} did not become active`);
  return painted;
}

/** Scrolls the open thread from its end to its start, a fixed distance every display frame. */
const SCROLL_BODY = `
  const thread = document.querySelector('.thread');
  // The wheel makes the thread stop following its end, as a user's scroll does.
  thread.dispatchEvent(new WheelEvent('wheel', { bubbles: true, deltaY: -${SCROLL_PX_PER_FRAME} }));
  window.__bench.start({});
  const from = thread.scrollTop;
  const intervals = [];
  let last = 0;
  await new Promise((resolve) => {
    const step = () => {
      const at = performance.now();
      if (last) intervals.push(at - last);
      last = at;
      if (thread.scrollTop <= 0) return resolve();
      thread.scrollTop = Math.max(0, thread.scrollTop - ${SCROLL_PX_PER_FRAME});
      requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
  });
  await new Promise((r) => setTimeout(r, 200));
  const result = window.__bench.stop();
  return { frames: intervals.length, distance: from, longTasks: result.longTasks.map((t) => t.duration), longTaskApi: result.longTaskApi,
    timerGaps: result.timerGaps.map((t) => t.duration), frameIntervals: intervals };`;

async function measure(engine: Engine, open: () => Promise<BenchPage>): Promise<EngineFigures> {
  const page = await open();
  const figures: EngineFigures = { engine, open: [], openSecond: [], switches: [], scroll: [] };
  try {
    await page.run(`const payload = args;\n${SEED_BODY}`, payload);
    // The first start after seeding brings the sample conversations back and saves; not counted.
    await page.reload();
    await sleep(2500);
    for (let round = 0; round < ROUNDS; round += 1) {
      process.stderr.write(`long conversation: ${engine}, round ${round + 1} of ${ROUNDS}\n`);
      await page.reload();
      await sleep(1000);
      await installProbe(page);
      if (TASKS) await page.run(`${taskProbeText}\nreturn true;`);
      figures.open.push(await openConversation(page, first));
      await sleep(500);
      if (TASKS) await page.run('window.__tasks.chain(true); window.__tasks.take(Infinity); return true;');
      figures.scroll.push(await page.run<ScrollFigures>(SCROLL_BODY));
      if (TASKS) {
        const timeline = await page.run<{ label: string; at: number; d: number }[]>('const out = window.__tasks.take(0); window.__tasks.chain(false); return out;');
        for (const hold of timeline.filter((entry) => entry.label === 'held' && entry.d > Number(process.env.LONG_BENCH_TASKS_MS ?? 40))) {
          const near = timeline.filter((entry) => entry.at >= hold.at - 40 && entry.at <= hold.at + hold.d + 10);
          process.stderr.write(`scroll hold ${hold.d} ms at ${hold.at}:\n${JSON.stringify(near)}\n`);
        }
      }
      figures.openSecond.push(await openConversation(page, second));
      await sleep(500);
      for (let i = 0; i < SWITCHES; i += 1) {
        figures.switches.push(await openConversation(page, i % 2 === 0 ? first : second));
        await sleep(400);
      }
      if (round === 0) {
        mkdirSync(SHOTS, { recursive: true });
        await page.screenshot(join(SHOTS, `long-conversation-${engine}.png`));
      }
      await sleep(1000);
    }
  } finally {
    await page.close();
  }
  return figures;
}

function report(all: EngineFigures[]): string {
  const stored = payload.items.length;
  const chars = first.items.reduce((sum, item) => sum + String(item.content).length, 0);
  const lines: string[] = [];
  lines.push(`- seeded: ${stored.toLocaleString('en')} turn items in IndexedDB (two conversations of ${TURNS} turns, ${(chars / 1000).toFixed(0)} k characters of Markdown each, and one of 10), written straight into the page's snapshot record before a start`);
  lines.push(`- ${ROUNDS} rounds per engine, each a new page life; ${SWITCHES} switches per round; scrolling ${SCROLL_PX_PER_FRAME} px per display frame from the end to the start`);
  lines.push('');
  lines.push(`| figure | goal | ${all.map((f) => engineLabel(f.engine)).join(' | ')} |`);
  lines.push(`|---|---|${all.map(() => '---|').join('')}`);
  const row = (label: string, goal: string, cell: (f: EngineFigures) => string) => lines.push(`| ${label} | ${goal} | ${all.map(cell).join(' | ')} |`);
  const times = (values: number[]) => `median ${ms(median(values), 0)} ms, max ${ms(max(values), 0)} ms`;
  row('opening a 500-turn conversation from the sidebar, first time in the page life: press to its first painted frame', '< 150 ms', (f) => times(f.open.map((p) => p.painted)));
  row('of it, press to the cards in the document', '', (f) => times(f.open.map((p) => p.inDocument)));
  row('cards in that first painted frame', '', (f) => `${median(f.open.map((p) => p.cards))} of ${TURNS}`);
  row('press to the thread settled (its drawn cards unchanged for 150 ms), and the cards drawn then', '', (f) => `${times(f.open.map((p) => p.settled))}; ${median(f.open.map((p) => p.settledCards))} of ${TURNS} cards`);
  row('opening the second one, first time', '< 150 ms', (f) => times(f.openSecond.map((p) => p.painted)));
  row('switching between the two, press to the first painted frame', '< 100 ms', (f) => `${times(f.switches.map((p) => p.painted))} (${f.switches.length} switches)`);
  row('switching: press to the thread settled', '', (f) => `${times(f.switches.map((p) => p.settled))}; ${median(f.switches.map((p) => p.settledCards))} of ${TURNS} cards`);
  row('scrolling end to end: long tasks over 50 ms (Long Tasks API)', 'none', (f) => (f.scroll[0]?.longTaskApi ? `${f.scroll.reduce((n, s) => n + s.longTasks.length, 0)} in ${f.scroll.length} scrolls${f.scroll.some((s) => s.longTasks.length) ? `, max ${ms(max(f.scroll.flatMap((s) => s.longTasks)), 0)} ms` : ''}` : 'API not in this engine'));
  row('scrolling: main thread held over 50 ms (timer-chain gaps)', 'none', (f) => `${f.scroll.reduce((n, s) => n + s.timerGaps.length, 0)} in ${f.scroll.length} scrolls${f.scroll.some((s) => s.timerGaps.length) ? `, max ${ms(max(f.scroll.flatMap((s) => s.timerGaps)), 0)} ms` : ''}`);
  row('scrolling: frame interval median / p95 / max', '', (f) => {
    const all = f.scroll.flatMap((s) => s.frameIntervals).sort((a, b) => a - b);
    return `${ms(median(all), 1)} / ${ms(all[Math.floor(all.length * 0.95)] ?? Number.NaN, 1)} / ${ms(max(all), 0)} ms over ${all.length} frames (${ms(median(f.scroll.map((s) => s.distance)) / 1000, 0)} k px)`;
  });
  return lines.join('\n');
}

async function main() {
  const figures: EngineFigures[] = [];
  const server = ENGINES.includes('chromium') ? await startClientServer() : null;
  // Nothing is sent here; the service is up so that the page finds its chat service as in use.
  const peer = await startStreamPeer(server ? { allowOrigins: [server.origin] } : {});
  const chromium = server ? await startChromiumPages(server, peer.service.spkiHash) : null;
  try {
    for (const engine of ENGINES) {
      figures.push(await measure(engine, () => (engine === 'chromium' ? chromium!.open() : openRealWindow(peer.service.certificate))));
    }
  } finally {
    await chromium?.stop();
    await peer.stop();
  }
  console.log(report(figures));
  if (process.env.LONG_BENCH_RAW) console.error(JSON.stringify(figures.map((f) => ({ engine: f.engine, open: f.open, second: f.openSecond, switches: f.switches }))));
}

await main();
