// A 40,000-character reply with tables, lists and code arriving at 100 deltas per second, drawn by
// the real client in Chromium and in the real window (WebKitGTK). The reply comes over a real SSE
// stream: the real chat service on the built port relays it from a loopback upstream that sends
// one piece every 10 ms. Figures per engine: scripting per display frame, long tasks, React
// commits and DOM mutation batches per frame, renders of the reply's Markdown blocks, saves.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { analyseTrace, startTrace, type TraceFigures } from './chromium-trace.ts';
import { engineLabel, installProbe, openRealWindow, startChromiumPages, startClientServer, type BenchPage, type Engine } from './pages.ts';
import { REPLY_STATE_BODY, RUNNING_REPLY_BODY, SEND_BODY } from './page-steps.ts';
import { markdownReply, pieces, replyShape } from './replies.ts';
import { achievedRate, startStreamPeer, type StreamPeer } from './stream-peer.ts';
import { max, median, ms, percentile } from './stats.ts';
import { repoRoot } from '../../tests/support/paths.ts';

const REPLY_CHARS = Number(process.env.STREAM_BENCH_CHARS ?? 40_000);
const PER_SECOND = Number(process.env.STREAM_BENCH_RATE ?? 100);
const PIECES = Number(process.env.STREAM_BENCH_PIECES ?? 2000);
const ENGINES = (process.env.STREAM_BENCH_ENGINES ?? 'chromium,webkit').split(',') as Engine[];
const SHOTS = join(repoRoot, 'bench/.scratch/screens');
// A diagnostic knob: what ran around each hold of the main thread (bench/conversation/hold-probe.js).
const HOLDS = process.env.STREAM_BENCH_HOLDS === '1';
const holdProbeText = HOLDS ? readFileSync(join(repoRoot, 'bench/conversation/hold-probe.js'), 'utf8') : '';

const reply = markdownReply(REPLY_CHARS, 7);
const plan = { pieces: pieces(reply, PIECES), perSecond: PER_SECOND };

interface Frame {
  start: number;
  end: number;
  script: number;
  callbacks: number;
  commits: number;
  batches: number;
}

interface ProbeResult {
  frames: Frame[];
  commits: number[];
  saves: { at: number; key: string | null; items: number | null }[];
  longTasks: { start: number; duration: number }[];
  longTaskApi: boolean;
  timerGaps: { start: number; duration: number }[];
  marks: Record<string, number>;
  blocks: { index: number; renders: number; finished: boolean; rendersAfterFinish: number; keptNode: boolean | null }[] | null;
  pollMs: number;
  timeResolution: number;
  diag?: { label: string; at: number; d: number; src?: string }[];
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function poll<T>(what: string, read: () => Promise<T | null | undefined | false>, timeoutMs: number, everyMs = 100): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await read();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

/** Sends one message and waits until its reply has been written in full and settled. */
async function streamOnce(page: BenchPage, peer: StreamPeer, text: string): Promise<{ id: string }> {
  peer.plan = plan;
  await page.run(SEND_BODY, { text });
  const id = await poll('the reply card', () => page.run<string | null>(RUNNING_REPLY_BODY), 15_000, 20);
  // A diagnostic knob: a page script run once the reply has started (holding the thread, a style).
  if (process.env.STREAM_BENCH_DURING) await page.run(process.env.STREAM_BENCH_DURING);
  await poll('the end of the reply', async () => {
    const state = await page.run<{ running: boolean; text: number } | null>(REPLY_STATE_BODY, { id });
    return state && !state.running;
  }, 120_000, 250);
  // The save after the final render is due 700 ms later.
  await sleep(2000);
  return { id };
}

/** Marks for Chromium's trace: the reply's first text and its final render, by a mutation observer. */
const TRACE_MARKS_BODY = `
  const thread = document.querySelector('.thread');
  let card = null;
  const observer = new MutationObserver(() => {
    if (!card) {
      const running = thread.querySelector('.turn-row[data-side="assistant"] article[data-running="true"]');
      if (running && running.querySelector('.markdown-surface')) {
        card = running;
        performance.mark('bench-first-text');
      }
      return;
    }
    if (card.dataset.running !== 'true') {
      performance.mark('bench-final');
      observer.disconnect();
    }
  });
  observer.observe(thread, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['data-running'] });
  return true;`;

interface EngineFigures {
  engine: Engine;
  probe: ProbeResult;
  trace: TraceFigures | null;
  rate: number;
  shownChars: number;
}

function streamingFrames(result: ProbeResult): Frame[] {
  const { firstText, final } = result.marks;
  if (firstText === undefined || final === undefined) throw new Error('the probe saw no reply text or no final render');
  return result.frames.filter((frame) => frame.start >= firstText && frame.start <= final);
}

async function measure(engine: Engine, peer: StreamPeer, openChromium: () => Promise<BenchPage>): Promise<EngineFigures> {
  const page = engine === 'chromium' ? await openChromium() : await openRealWindow(peer.service.certificate);
  try {
    // A first short reply warms the page (code, fonts, the service's connection).
    peer.plan = { pieces: pieces(markdownReply(600, 3), 30), perSecond: PER_SECOND };
    await page.run(SEND_BODY, { text: 'A short question first.' });
    const warm = await poll('the warm-up reply', () => page.run<string | null>(RUNNING_REPLY_BODY), 15_000, 20);
    await poll('the end of the warm-up reply', async () => !(await page.run<{ running: boolean } | null>(REPLY_STATE_BODY, { id: warm }))?.running, 30_000, 100);
    await sleep(1500);

    await installProbe(page);
    await page.run(`window.__bench.start({ blocksOf: null, mutationsIn: '.thread' }); return true;`);
    if (HOLDS) await page.run(`${holdProbeText}\nreturn true;`);
    const { id } = await streamOnce(page, peer, 'Summarise the home readings of the last month, with tables.');
    const probe = await page.run<ProbeResult>('return window.__bench.stop();');
    const rate = achievedRate(peer.streams[peer.streams.length - 1]!);
    const state = await page.run<{ text: number } | null>(REPLY_STATE_BODY, { id });
    mkdirSync(SHOTS, { recursive: true });
    await page.screenshot(join(SHOTS, `streaming-${engine}.png`));

    let trace: TraceFigures | null = null;
    if (page.chromium) {
      // Chromium's own trace of a second, identical reply, with none of the probe's wrappers in
      // the way (a fresh page life, so the probe is gone).
      await page.reload();
      await page.run(TRACE_MARKS_BODY);
      const tracer = await startTrace(page.chromium);
      await streamOnce(page, peer, 'The same again, please.');
      const events = await tracer.stop();
      trace = analyseTrace(events, { fromMark: 'bench-first-text', toMark: 'bench-final' });
    }
    return { engine, probe, trace, rate, shownChars: state?.text ?? 0 };
  } finally {
    await page.close();
  }
}

function report(figures: EngineFigures[]): string {
  const shape = replyShape(reply);
  const lines: string[] = [];
  lines.push(`- reply: ${reply.length.toLocaleString('en')} characters of Markdown in ${shape.blocks} blocks (${shape.tables} tables, ${shape.lists} lists, ${shape.codeBlocks} code blocks, ${shape.headings} headings), sent as ${plan.pieces.length} deltas of about ${Math.round(reply.length / plan.pieces.length)} characters, ${PER_SECOND} per second (${(plan.pieces.length / PER_SECOND).toFixed(0)} s)`);
  lines.push('- path: loopback upstream → real chat service (HTTPS, built port) → the client\'s fetch and SSE decoder → reply controller → conversation surface');
  lines.push('');
  lines.push('| figure | goal | ' + figures.map((f) => engineLabel(f.engine)).join(' | ') + ' |');
  lines.push('|---|---|' + figures.map(() => '---|').join(''));
  const row = (label: string, goal: string, cell: (f: EngineFigures) => string) => lines.push(`| ${label} | ${goal} | ${figures.map(cell).join(' | ')} |`);
  row('deltas per second the upstream sent', '100', (f) => f.rate.toFixed(1));
  row('text characters shown after the final render (Markdown syntax drawn, not shown)', '', (f) => String(f.shownChars));
  row('display frames while the reply streamed', '', (f) => String(streamingFrames(f.probe).length));
  row('of them with a render of the reply', '', (f) => String(streamingFrames(f.probe).filter((fr) => fr.commits > 0).length));
  row('scripting per frame, p95 (in-page: the client\'s frame callbacks with the render and commit they start)', '< 4 ms', (f) => `${ms(percentile(streamingFrames(f.probe).filter((fr) => fr.callbacks > 0).map((fr) => fr.script), 95), 2)} ms`);
  row('the same, median / max', '', (f) => {
    const spent = streamingFrames(f.probe).filter((fr) => fr.callbacks > 0).map((fr) => fr.script);
    return `${ms(median(spent), 2)} / ${ms(max(spent), 2)} ms`;
  });
  row('scripting per frame, p95 (Chromium\'s trace: all script on the main thread, every frame)', '< 4 ms', (f) => (f.trace ? `${ms(percentile(f.trace.frameScripting, 95), 2)} ms` : 'not available'));
  row('the same, median / max (trace)', '', (f) => (f.trace ? `${ms(median(f.trace.frameScripting), 2)} / ${ms(max(f.trace.frameScripting), 2)} ms over ${f.trace.frameScripting.length} frames` : 'not available'));
  row('script time over the whole stream (trace)', '', (f) => (f.trace ? `${ms(f.trace.windowScripting, 0)} ms in ${ms(f.trace.windowMs / 1000, 1)} s (${ms((100 * f.trace.windowScripting) / f.trace.windowMs, 1)} %)` : 'not available'));
  row('long tasks over 50 ms (Long Tasks API)', 'none', (f) => (f.probe.longTaskApi ? `${f.probe.longTasks.length}${f.probe.longTasks.length ? ` (max ${ms(max(f.probe.longTasks.map((t) => t.duration)), 0)} ms)` : ''}` : 'API not in this engine'));
  row('long tasks over 50 ms (trace)', 'none', (f) => (f.trace ? `${f.trace.longTasks.length}${f.trace.longTasks.length ? ` (max ${ms(max(f.trace.longTasks), 0)} ms)` : ''}` : 'not available'));
  row('main thread held over 50 ms (gaps in a zero-delay timer chain)', 'none', (f) => `${f.probe.timerGaps.length}${f.probe.timerGaps.length ? ` (max ${ms(max(f.probe.timerGaps.map((t) => t.duration)), 0)} ms)` : ''}`);
  row('frame intervals over 50 ms', '', (f) => {
    const frames = streamingFrames(f.probe);
    return String(frames.filter((fr) => fr.end - fr.start > 50).length);
  });
  row('React commits per frame, max', '≤ 1', (f) => String(max(streamingFrames(f.probe).map((fr) => fr.commits))));
  row('frames with more than one commit', '0', (f) => {
    const { final } = f.probe.marks;
    const several = streamingFrames(f.probe).filter((fr) => fr.commits > 1);
    // What else happened in such a frame: a board save (its lifecycle marks are board changes) or
    // the reply's end (the final write, the controller's state, the announcement).
    const atSave = several.filter((fr) => f.probe.saves.some((save) => save.at >= fr.start - 100 && save.at <= fr.end + 100));
    const atEnd = several.filter((fr) => !atSave.includes(fr) && fr.end >= final! - 40);
    const other = several.length - atSave.length - atEnd.length;
    return `${several.length}${several.length ? ` (${atSave.length} at a board save, ${atEnd.length} at the final render, ${other} other)` : ''}`;
  });
  row('DOM mutation batches in the thread per frame, max', '≤ 1', (f) => String(max(streamingFrames(f.probe).map((fr) => fr.batches))));
  row('Markdown blocks in the reply', '', (f) => String(f.probe.blocks?.length ?? 0));
  row('renders of finished blocks (after a later block existed)', '0', (f) => String((f.probe.blocks ?? []).reduce((sum, b) => sum + b.rendersAfterFinish, 0)));
  row('finished blocks whose DOM node was replaced', '0', (f) => String((f.probe.blocks ?? []).filter((b) => b.keptNode === false).length));
  row('renders of all blocks (each block renders while it is the last one)', '', (f) => String((f.probe.blocks ?? []).reduce((sum, b) => sum + b.renders, 0)));
  row('snapshot saves between the first text and the final render', '', (f) => {
    const { firstText, final } = f.probe.marks;
    return String(f.probe.saves.filter((s) => s.at >= firstText! && s.at < final!).length);
  });
  row('page clock resolution', '', (f) => `${ms(f.probe.timeResolution, 3)} ms`);
  row('the probe\'s own block reading (not counted as scripting)', '', (f) => `${ms(f.probe.pollMs / Math.max(1, f.probe.frames.length), 3)} ms per frame`);
  if (HOLDS) lines.push('', ...holdReport(figures));
  return lines.join('\n');
}

/** Each hold with the timed calls that began in it or just before, against the send. */
function holdReport(figures: EngineFigures[]): string[] {
  const lines: string[] = [];
  for (const { engine, probe } of figures) {
    const sent = probe.marks.sent ?? probe.marks.started!;
    const at = (value: number) => `+${Math.round(value - sent)} ms`;
    lines.push(`Holds in ${engineLabel(engine)} (saves at ${probe.saves.map((save) => at(save.at)).join(', ')}):`);
    for (const gap of probe.timerGaps) {
      const near = (probe.diag ?? []).filter((entry) => entry.at >= gap.start - 30 && entry.at <= gap.start + gap.duration);
      const frames = probe.frames.filter((frame) => frame.end >= gap.start && frame.start <= gap.start + gap.duration);
      lines.push(`- ${at(gap.start)}, ${ms(gap.duration, 0)} ms: ${near.map((entry) => `${entry.label} ${at(entry.at)} ${ms(entry.d, 0)} ms`).join('; ') || 'no timed call'}; frames ${frames.map((frame) => `${ms(frame.end - frame.start, 0)} ms (script ${ms(frame.script, 0)})`).join(', ')}`);
    }
  }
  return lines;
}

async function main() {
  const figures: EngineFigures[] = [];
  let chromium: Awaited<ReturnType<typeof startChromiumPages>> | null = null;
  let peer: StreamPeer | null = null;
  try {
    if (ENGINES.includes('chromium')) {
      // The service accepts the development server's origin as well as the window's own.
      const server = await startClientServer();
      peer = await startStreamPeer({ allowOrigins: [server.origin] });
      chromium = await startChromiumPages(server, peer.service.spkiHash);
    } else {
      peer = await startStreamPeer();
    }
    for (const engine of ENGINES) {
      process.stderr.write(`streaming: ${engine}\n`);
      figures.push(await measure(engine, peer, () => chromium!.open()));
    }
  } finally {
    await peer?.stop();
    await chromium?.stop();
  }
  console.log(report(figures));
  if (process.env.STREAM_BENCH_RAW) writeFileSync(process.env.STREAM_BENCH_RAW, JSON.stringify(figures));
}

await main();
