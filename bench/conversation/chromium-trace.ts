// Chromium's own account of a streaming reply: a DevTools timeline trace of the page's renderer,
// read the way the DevTools performance panel reads it. Frames are the renderer main thread's
// frames (BeginMainThreadFrame); scripting is the union of the top-level script events (script
// evaluation, function calls, timers, frame callbacks, events, microtasks) on that thread; long
// tasks are its tasks of more than 50 ms.
import { writeFileSync } from 'node:fs';
import type { CDPSession, Page } from 'playwright-core';

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { name?: string; data?: Record<string, unknown> };
}

const CATEGORIES = [
  'devtools.timeline',
  'disabled-by-default-devtools.timeline',
  'disabled-by-default-devtools.timeline.frame',
  'v8.execute',
  'toplevel',
  'blink.user_timing',
].join(',');

const SCRIPT_EVENTS = new Set([
  'EvaluateScript',
  'v8.evaluateModule',
  'FunctionCall',
  'TimerFire',
  'FireAnimationFrame',
  'FireIdleCallback',
  'EventDispatch',
  'RunMicrotasks',
  'V8.Execute',
  'v8.run',
]);

export interface Tracer {
  stop(): Promise<TraceEvent[]>;
}

export async function startTrace(page: Page): Promise<Tracer> {
  const session: CDPSession = await page.context().newCDPSession(page);
  const events: TraceEvent[] = [];
  session.on('Tracing.dataCollected', (message) => void events.push(...(message.value as unknown as TraceEvent[])));
  await session.send('Tracing.start', { categories: CATEGORIES, transferMode: 'ReportEvents' });
  return {
    async stop() {
      const complete = new Promise<void>((resolve) => session.once('Tracing.tracingComplete', () => resolve()));
      await session.send('Tracing.end');
      await complete;
      await session.detach();
      if (process.env.STREAM_BENCH_TRACE) writeFileSync(process.env.STREAM_BENCH_TRACE, JSON.stringify(events));
      return events;
    },
  };
}

export interface TraceFigures {
  /** Scripting per frame (ms), for every main-thread frame in the window. */
  frameScripting: number[];
  longTasks: number[];
  /** Scripting outside any frame's start (ms), summed over the window. */
  windowScripting: number;
  windowMs: number;
}

/** Merges intervals [start, end) and returns them sorted. */
function union(intervals: [number, number][]): [number, number][] {
  const sorted = [...intervals].sort((a, b) => a[0] - b[0]);
  const merged: [number, number][] = [];
  for (const [start, end] of sorted) {
    const last = merged[merged.length - 1];
    if (last && start <= last[1]) last[1] = Math.max(last[1], end);
    else merged.push([start, end]);
  }
  return merged;
}

/**
 * The figures of the renderer main thread between two page-clock times (performance.now() ms),
 * mapped onto the trace's clock through a user-timing mark the page made at a known time.
 */
export function analyseTrace(events: TraceEvent[], window: { fromMark: string; toMark: string }): TraceFigures {
  const threadNames = new Map<string, string>();
  for (const event of events) {
    if (event.ph === 'M' && event.name === 'thread_name') threadNames.set(`${event.pid}:${event.tid}`, event.args?.name ?? '');
  }
  const markAt = (name: string) => events.find((event) => event.name === name && (event.ph === 'R' || event.ph === 'I' || event.ph === 'n' || event.ph === 'b' || event.ph === 'e' || event.ph === 'X'));
  const from = markAt(window.fromMark);
  const to = markAt(window.toMark);
  if (!from || !to) throw new Error(`the trace holds no marks ${window.fromMark} / ${window.toMark}`);
  const main = `${from.pid}:${from.tid}`;
  if (!/CrRendererMain/.test(threadNames.get(main) ?? 'CrRendererMain')) throw new Error('the marks are not on the renderer main thread');
  const onMain = events.filter((event) => `${event.pid}:${event.tid}` === main && event.ts >= from.ts && event.ts <= to.ts);
  const frames = onMain.filter((event) => event.name === 'BeginMainThreadFrame').map((event) => event.ts).sort((a, b) => a - b);
  const scripts = union(
    onMain
      .filter((event) => event.ph === 'X' && SCRIPT_EVENTS.has(event.name) && typeof event.dur === 'number')
      .map((event) => [event.ts, event.ts + event.dur!] as [number, number]),
  );
  const frameScripting: number[] = [];
  for (let i = 0; i < frames.length - 1; i += 1) {
    const [start, end] = [frames[i]!, frames[i + 1]!];
    let spent = 0;
    for (const [a, b] of scripts) {
      if (b <= start || a >= end) continue;
      spent += Math.min(b, end) - Math.max(a, start);
    }
    frameScripting.push(spent / 1000);
  }
  const longTasks = onMain
    .filter((event) => event.ph === 'X' && (event.name === 'RunTask' || event.name === 'ThreadControllerImpl::RunTask') && (event.dur ?? 0) > 50_000)
    .map((event) => event.dur! / 1000);
  const windowScripting = scripts.reduce((sum, [a, b]) => sum + (b - a), 0) / 1000;
  return { frameScripting, longTasks, windowScripting, windowMs: (to.ts - from.ts) / 1000 };
}
