// Snapshot saves while a reply streams: a 20-second reply (2,000 deltas at 100 per second) in
// Chromium and in the real window, each put into the database's "snapshots" store noted with its
// time against the send, the reply's first text and its final render, and what the saved record
// held of the reply. Nothing else of the page is instrumented.
import { engineLabel, openRealWindow, startChromiumPages, startClientServer, type BenchPage, type Engine } from './pages.ts';
import { REPLY_STATE_BODY, RUNNING_REPLY_BODY, SEND_BODY } from './page-steps.ts';
import { markdownReply, pieces } from './replies.ts';
import { achievedRate, startStreamPeer, type StreamPeer } from './stream-peer.ts';
import { ms } from './stats.ts';

const ENGINES = (process.env.SAVES_BENCH_ENGINES ?? 'chromium,webkit').split(',') as Engine[];
const ROUNDS = Number(process.env.SAVES_BENCH_ROUNDS ?? 2);
const reply = markdownReply(40_000, 7);
const plan = { pieces: pieces(reply, 2000), perSecond: 100 };

/** Notes every snapshot put and the reply's first text and final render, by the page's clock. */
const WATCH_BODY = `
  const saves = [];
  const marks = {};
  window.__saves = { saves, marks };
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, key) {
    if (this.name === 'snapshots') {
      const items = value && Array.isArray(value.items) ? value.items : [];
      const reply = marks.replyId ? items.find((item) => item.id === marks.replyId) : null;
      saves.push({ at: performance.now(), key: String(key), reply: reply ? { status: reply.generation && reply.generation.status, chars: String(reply.content || '').length } : null });
    }
    return put.apply(this, arguments);
  };
  const thread = document.querySelector('.thread');
  const observer = new MutationObserver(() => {
    if (!marks.replyId) {
      const running = thread.querySelector('.turn-row[data-side="assistant"] article[data-running="true"]');
      if (running && running.querySelector('.markdown-surface')) {
        marks.replyId = running.closest('[data-thread-item]').dataset.threadItem;
        marks.firstText = performance.now();
      }
      return;
    }
    const card = thread.querySelector('[data-thread-item="' + CSS.escape(marks.replyId) + '"] article');
    if (card && card.dataset.running !== 'true' && marks.final === undefined) {
      marks.final = performance.now();
      observer.disconnect();
    }
  });
  observer.observe(thread, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['data-running'] });
  return true;`;

interface Save {
  at: number;
  key: string;
  reply: { status: string; chars: number } | null;
}

interface Round {
  saves: Save[];
  marks: { sent: number; firstText: number; final: number };
  rate: number;
  seconds: number;
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function round(page: BenchPage, peer: StreamPeer): Promise<Round> {
  await page.run(WATCH_BODY);
  peer.plan = plan;
  const sent = await page.run<number>(`const at = performance.now();\n${SEND_BODY.replace('return true;', 'return at;')}`, { text: 'Summarise the home readings of the last month, with tables.' });
  const deadline = Date.now() + 120_000;
  let id: string | null = null;
  while (!id && Date.now() < deadline) {
    id = await page.run<string | null>(RUNNING_REPLY_BODY);
    await sleep(50);
  }
  for (;;) {
    const state = await page.run<{ running: boolean } | null>(REPLY_STATE_BODY, { id });
    if (state && !state.running) break;
    if (Date.now() > deadline) throw new Error('the reply did not end within 120 s');
    await sleep(250);
  }
  // Long enough for the save the final render schedules (700 ms) and one more after it.
  await sleep(3000);
  const watched = await page.run<{ saves: Save[]; marks: { firstText: number; final: number } }>('return window.__saves;');
  const stream = peer.streams[peer.streams.length - 1]!;
  return { saves: watched.saves, marks: { ...watched.marks, sent }, rate: achievedRate(stream), seconds: (stream.endedAt - stream.requestedAt) / 1000 };
}

function describe(save: Save, marks: Round['marks']): string {
  const phase = save.at < marks.firstText ? 'before the first text' : save.at < marks.final ? 'while streaming' : 'after the final render';
  const held = save.reply ? `reply ${save.reply.status}, ${save.reply.chars.toLocaleString('en')} characters` : 'reply not in it';
  return `+${ms((save.at - marks.sent) / 1000, 2)} s (${phase}; ${held})`;
}

async function main() {
  const server = ENGINES.includes('chromium') ? await startClientServer() : null;
  const peer = await startStreamPeer(server ? { allowOrigins: [server.origin] } : {});
  const chromium = server ? await startChromiumPages(server, peer.service.spkiHash) : null;
  const results: { engine: Engine; rounds: Round[] }[] = [];
  try {
    for (const engine of ENGINES) {
      const page = engine === 'chromium' ? await chromium!.open() : await openRealWindow(peer.service.certificate);
      const rounds: Round[] = [];
      try {
        for (let i = 0; i < ROUNDS; i += 1) {
          process.stderr.write(`stream saves: ${engine}, reply ${i + 1} of ${ROUNDS}\n`);
          // Every reply in a new page life, so no save of an earlier one is still due.
          if (i > 0) await page.reload();
          rounds.push(await round(page, peer));
        }
      } finally {
        await page.close();
      }
      results.push({ engine, rounds });
    }
  } finally {
    await chromium?.stop();
    await peer.stop();
  }
  const lines: string[] = [];
  lines.push(`- reply: ${reply.length.toLocaleString('en')} characters in ${plan.pieces.length} deltas at ${plan.perSecond} per second; ${ROUNDS} replies per engine, each in a new page life of a first start's board`);
  lines.push('');
  lines.push('| engine | reply | stream (s) | saves before the first text | saves while streaming (first text to final render) | saves after the final render (3 s) | each save: time after the send |');
  lines.push('|---|---|---|---|---|---|---|');
  for (const { engine, rounds } of results) {
    rounds.forEach((r, i) => {
      const before = r.saves.filter((s) => s.at < r.marks.firstText).length;
      const during = r.saves.filter((s) => s.at >= r.marks.firstText && s.at < r.marks.final).length;
      const after = r.saves.filter((s) => s.at >= r.marks.final).length;
      lines.push(`| ${engineLabel(engine)} | ${i + 1} | ${ms(r.seconds, 1)} (${ms(r.rate, 1)} deltas/s) | ${before} | ${during} | ${after} | ${r.saves.map((s) => describe(s, r.marks)).join('; ')} |`);
    });
  }
  console.log(lines.join('\n'));
}

await main();
