// Saving and loading the workspace snapshot in real Chromium against its real IndexedDB, through
// the page's store (stripping, versioning, field-by-field validation on the way back), and boot of
// the built client to the first render of the board root with that snapshot loaded.
import type { Browser, Page } from 'playwright-core';
import type * as StoreModule from '../../tests/support/page-store.ts';
import { launchChromium } from '../../tests/support/chromium.ts';
import { startEmbeddedServer } from '../../tests/support/embedded-server.ts';
import { loadModules, startModuleServer } from '../../tests/support/module-server.ts';

type Modules = { __modules: { store: typeof StoreModule } };

const sizes = (process.env.STORE_BENCH_SIZES ?? '1000,5000,10000,25000,50000').split(',').map(Number);
const rounds = Number(process.env.STORE_BENCH_ROUNDS ?? 7);
const POLICY = 'indexeddb-development';

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};
const ms = (value: number) => value.toFixed(1);

/** Installed in the page: a board of `count` conversation turns and notes, about 500 bytes each. */
function installBoardMaker(page: Page) {
  return page.evaluate(() => {
    (window as unknown as { makeBoard(count: number): unknown }).makeBoard = (count: number) => {
      const words = 'the patient reports mild breathlessness on stairs no chest pain sleeps six hours wakes twice'.split(' ');
      const text = (i: number, n: number) => Array.from({ length: n }, (_, k) => words[(i * 7 + k) % words.length]).join(' ');
      const items = [];
      for (let i = 0; i < count; i += 1) {
        const conversation = `chat-bench-${i % 40}`;
        const id = `turn-local-${(1_700_000_000_000 + i).toString(36)}-${i}`;
        if (i % 5 === 4) {
          items.push({
            id: `note-${i}`, workspaceId: 'ws-default', type: 'text', name: text(i, 4), title: text(i, 4),
            content: text(i, 12), description: '', createdAt: new Date(1_700_000_000_000 + i * 1000).toISOString(),
            status: 'to-discuss', priority: 'notable', tags: ['sleep', 'question'], feeling: 3,
          });
          continue;
        }
        items.push({
          id, turnId: id, workspaceId: conversation, type: 'text', name: text(i, 3), title: text(i, 3), content: text(i, 10),
          description: '', createdAt: new Date(1_700_000_000_000 + i * 1000).toISOString(), actorId: `participant-patient-${conversation}`,
          authorRole: i % 2 ? 'assistant' : 'patient', sequence: i, parentTurnId: null, lifecycle: 'stored', requestedModelId: 'gemini_eu',
          blocks: [{ id: `${id}-text-0`, type: 'text', text: text(i, 10) }],
          ...(i % 2 ? { generation: { status: 'complete', startedAt: '2026-03-01T10:00:00.000Z', completedAt: '2026-03-01T10:00:04.000Z' } } : {}),
        });
      }
      const workspaces = [
        { id: 'ws-pocketparley', name: 'Sleep check-in', color: '#8b5cf6', kind: 'conversation' },
        { id: 'ws-default', name: 'Halvera One', color: '#6366f1', kind: 'board' },
        ...Array.from({ length: 40 }, (_, k) => ({ id: `chat-bench-${k}`, name: `Conversation ${k + 1}`, color: '#64748b', kind: 'conversation' })),
      ];
      return { items, workspaces, activeWorkspaceId: 'ws-pocketparley', groupingMode: 'status' };
    };
  });
}

interface Figures {
  count: number;
  bytes: number;
  save: number[];
  load: number[];
  rawPut: number[];
  rawGet: number[];
  boot: number[];
  firstRender: number[];
}

async function saveAndLoad(browser: Browser, count: number): Promise<Pick<Figures, 'bytes' | 'save' | 'load' | 'rawPut' | 'rawGet'>> {
  const server = await startModuleServer();
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(server.blankPage);
    await loadModules(page, { store: '/tests/support/page-store.ts' });
    await installBoardMaker(page);
    return await page.evaluate(
      async ([policy, count, rounds]) => {
        const { store } = (window as unknown as Modules).__modules;
        const board = (window as unknown as { makeBoard(count: number): Parameters<typeof store.persistWorkspaceSnapshot>[1] }).makeBoard(count);
        const persistent = store.storeFor(policy, 'ws-default', []);
        await store.openWorkspaceSnapshot(policy);
        await store.persistWorkspaceSnapshot(policy, board);
        const save: number[] = [];
        const load: number[] = [];
        for (let round = 0; round < rounds; round += 1) {
          const t0 = performance.now();
          const result = await store.persistWorkspaceSnapshot(policy, board);
          const t1 = performance.now();
          // The copy for other windows is posted in a task of its own right after the save; let it
          // run, so that it is not counted as part of the load.
          await new Promise((resolve) => setTimeout(resolve, 100));
          const t1b = performance.now();
          const loaded = await persistent.loadSnapshot();
          const t2 = performance.now();
          if (!result.ok || loaded?.items.length !== count) throw new Error('the round trip lost the board');
          save.push(t1 - t0);
          load.push(t2 - t1b);
        }
        // The floor the platform sets: the same record put into and read from a bare database,
        // opened and closed around each operation as the store does.
        const openRaw = () =>
          new Promise<IDBDatabase>((resolve) => {
            const open = indexedDB.open('store-bench-raw', 1);
            open.onupgradeneeded = () => open.result.createObjectStore('records');
            open.onsuccess = () => resolve(open.result);
          });
        const rawPut: number[] = [];
        const rawGet: number[] = [];
        const record = { ...board, version: 1 };
        for (let round = 0; round < rounds; round += 1) {
          const t0 = performance.now();
          const writer = await openRaw();
          await new Promise((resolve) => {
            const tx = writer.transaction('records', 'readwrite');
            tx.objectStore('records').put(record, 'active-board');
            tx.oncomplete = resolve;
          });
          writer.close();
          const t1 = performance.now();
          await new Promise((resolve) => setTimeout(resolve, 100));
          const t1b = performance.now();
          const reader = await openRaw();
          await new Promise((resolve, reject) => {
            const tx = reader.transaction('records');
            const request = tx.objectStore('records').get('active-board');
            // Touching the result is what makes the browser turn the stored bytes into objects.
            request.onsuccess = () => {
              if ((request.result as { items: unknown[] }).items.length !== count) reject(new Error('short read'));
            };
            tx.oncomplete = resolve;
          });
          reader.close();
          rawPut.push(t1 - t0);
          rawGet.push(performance.now() - t1b);
        }
        return { bytes: new TextEncoder().encode(JSON.stringify(board)).length, save, load, rawPut, rawGet };
      },
      [POLICY, count, rounds] as const,
    );
  } finally {
    await context.close();
    await server.stop();
  }
}

/**
 * Where a save and a load of the snapshot spend their time, at one size: the browser's structured
 * clone of the board in memory, JSON text of its items, and bare puts and gets of the same board in
 * other record shapes (its items as one JSON text, a flat text of the same size) in a database
 * opened and closed around each operation. Each put is split into the synchronous part of put()
 * (the value is serialised there) and the wait for the commit; each get into the wait for the
 * request and the first read of its result (the value is turned back into objects there).
 */
async function anatomy(browser: Browser, count: number): Promise<Record<string, number>> {
  const server = await startModuleServer();
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(server.blankPage);
    await installBoardMaker(page);
    return await page.evaluate(
      async ([count, rounds]) => {
        const board = {
          ...(window as unknown as { makeBoard(count: number): { items: unknown[] } }).makeBoard(count),
          version: 1,
        };
        const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
        const pause = () => new Promise((resolve) => setTimeout(resolve, 60));
        const open = () =>
          new Promise<IDBDatabase>((resolve, reject) => {
            const request = indexedDB.open('store-bench-anatomy', 1);
            request.onupgradeneeded = () => request.result.createObjectStore('records');
            request.onsuccess = () => resolve(request.result);
            request.onerror = () => reject(request.error);
          });
        const figures: Record<string, number> = {};
        const time = async (name: string, work: () => unknown) => {
          const spent: number[] = [];
          for (let round = 0; round < rounds; round += 1) {
            await pause();
            const t0 = performance.now();
            await work();
            spent.push(performance.now() - t0);
          }
          figures[name] = median(spent);
        };
        /** Put `make()` and get it back, `rounds` times; `use` is what a reader does with the value. */
        const roundTrip = async (name: string, make: () => unknown, use: (value: unknown) => unknown) => {
          const parts: Record<string, number[]> = { put: [], serialise: [], commit: [], get: [], request: [], result: [] };
          for (let round = 0; round < rounds; round += 1) {
            await pause();
            const t0 = performance.now();
            const value = make();
            const writer = await open();
            let t1 = 0;
            let t2 = 0;
            await new Promise((resolve, reject) => {
              const tx = writer.transaction('records', 'readwrite');
              t1 = performance.now();
              tx.objectStore('records').put(value, 'active-board');
              t2 = performance.now();
              tx.oncomplete = resolve;
              tx.onerror = () => reject(tx.error);
            });
            writer.close();
            const t3 = performance.now();
            await pause();
            const g0 = performance.now();
            const reader = await open();
            let g1 = 0;
            let g2 = 0;
            let g3 = 0;
            await new Promise((resolve, reject) => {
              const tx = reader.transaction('records');
              const request = tx.objectStore('records').get('active-board');
              request.onsuccess = () => {
                g1 = performance.now();
                const stored: unknown = request.result;
                g2 = performance.now();
                use(stored);
                g3 = performance.now();
              };
              tx.oncomplete = resolve;
              tx.onerror = () => reject(tx.error);
            });
            reader.close();
            const g4 = performance.now();
            parts.put!.push(t3 - t0);
            parts.serialise!.push(t2 - t1);
            parts.commit!.push(t3 - t2);
            parts.get!.push(g4 - g0);
            parts.request!.push(g1 - g0);
            parts.result!.push(g2 - g1 + (g3 - g2));
          }
          for (const [part, spent] of Object.entries(parts)) figures[`${name}.${part}`] = median(spent);
        };
        const json = JSON.stringify(board.items);
        figures.jsonBytes = json.length;
        await time('clone', () => structuredClone(board));
        await time('stringify', () => JSON.stringify(board.items));
        await time('parse', () => JSON.parse(json));
        await time('openClose', async () => (await open()).close());
        const countOf = (items: unknown) => {
          if (!Array.isArray(items) || items.length !== count) throw new Error('the round trip lost the board');
        };
        await roundTrip('objects', () => board, (stored) => countOf((stored as typeof board).items));
        await roundTrip(
          'jsonItems',
          () => ({ ...board, items: JSON.stringify(board.items) }),
          (stored) => countOf(JSON.parse((stored as { items: string }).items)),
        );
        const flat = 'x'.repeat(json.length);
        await roundTrip('flatText', () => ({ text: flat }), (stored) => {
          if ((stored as { text: string }).text.length !== flat.length) throw new Error('short read');
        });
        return figures;
      },
      [count, rounds] as const,
    );
  } finally {
    await context.close();
    await server.stop();
  }
}

function anatomyLines(count: number, f: Record<string, number>): string[] {
  const v = (key: string) => ms(f[key] ?? Number.NaN);
  const row = (shape: string, name: string) =>
    `| ${shape} | ${v(`${name}.put`)} | ${v(`${name}.serialise`)} | ${v(`${name}.commit`)} | ${v(`${name}.get`)} | ${v(`${name}.request`)} | ${v(`${name}.result`)} |`;
  return [
    `### Where the time goes at ${count.toLocaleString('en')} items`,
    '',
    `In memory, no database: structured clone of the board (serialise and deserialise) ${v('clone')} ms; JSON text of its items ${v('stringify')} ms, reading it back ${v('parse')} ms (${((f.jsonBytes ?? 0) / 1e6).toFixed(2)} MB of text); opening and closing the database alone ${v('openClose')} ms.`,
    '',
    '| record shape (bare database, opened and closed per operation) | put (ms) | of it: the put() call | of it: waiting for the commit | get (ms) | of it: waiting for the request | of it: reading (and using) the result |',
    '|---|---|---|---|---|---|---|',
    row('the snapshot as it is stored (items as objects)', 'objects'),
    row('the same record, its items as one JSON text (writing and parsing the text included)', 'jsonItems'),
    row('a flat text of the same size: the bytes alone', 'flatText'),
  ];
}

/** Navigation start to the board root's first render, and to the board loaded from the snapshot. */
async function boot(browser: Browser, origin: string, count: number): Promise<Pick<Figures, 'boot' | 'firstRender'>> {
  // The host hands the web view its files from memory. The development server, asked for Brotli,
  // compresses every response afresh (about half a second for the entry script), which says
  // nothing about the client, so the bench asks it for the plain bytes.
  const context = await browser.newContext({ extraHTTPHeaders: { 'accept-encoding': 'identity' } });
  await context.addInitScript(() => {
    const marks: Record<string, number> = {};
    (window as unknown as { bootMarks: Record<string, number> }).bootMarks = marks;
    new MutationObserver(() => {
      const root = document.querySelector('.board-root');
      if (root && marks.firstRender === undefined) marks.firstRender = performance.now();
      if (root?.getAttribute('data-board') === 'ready' && marks.ready === undefined) marks.ready = performance.now();
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  try {
    const page = await context.newPage();
    await page.goto(`${origin}/`);
    await page.waitForSelector('.board-root[data-board="ready"]');
    await installBoardMaker(page);
    await page.evaluate(async (count) => {
      const board = (window as unknown as { makeBoard(count: number): object }).makeBoard(count);
      await new Promise<void>((resolve, reject) => {
        const open = indexedDB.open('pocketparley-clinical-development');
        open.onsuccess = () => {
          const tx = open.result.transaction('snapshots', 'readwrite');
          tx.objectStore('snapshots').put({ ...board, version: 1 }, 'active-board');
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onerror = () => reject(tx.error);
        };
      });
    }, count);
    const bootTimes: number[] = [];
    const firstRender: number[] = [];
    for (let round = 0; round < rounds + 1; round += 1) {
      // Each start counts as a load not yet confirmed; clear it so the bench never trips the quarantine.
      await page.evaluate(() => localStorage.removeItem('pocketparley:snapshot-load-attempts'));
      await page.reload();
      await page.waitForSelector('.board-root[data-board="ready"]');
      const marks = await page.evaluate(() => (window as unknown as { bootMarks: Record<string, number> }).bootMarks);
      // The first start after writing also adds the demonstration conversations; it is not counted.
      if (round === 0) continue;
      bootTimes.push(marks.ready!);
      firstRender.push(marks.firstRender!);
    }
    return { boot: bootTimes, firstRender };
  } finally {
    await context.close();
  }
}

async function main() {
  const browser = await launchChromium();
  const embedded = await startEmbeddedServer();
  const figures: Figures[] = [];
  let parts: Record<string, number> | null = null;
  const anatomyAt = Number(process.env.STORE_BENCH_ANATOMY_AT ?? 10_000);
  try {
    if (anatomyAt > 0) parts = await anatomy(browser, anatomyAt);
    for (const count of sizes) {
      const stored = await saveAndLoad(browser, count);
      const booted = await boot(browser, embedded.origin, count);
      figures.push({ count, ...stored, ...booted });
    }
  } finally {
    await embedded.stop();
    await browser.close();
  }
  const lines: string[] = [];
  lines.push(`- rounds: ${rounds} per size; figures are medians, all rounds in brackets`);
  lines.push('');
  lines.push('| items | snapshot (MB) | save (ms) | load (ms) | boot to the loaded board root (ms) | first render of the board root (ms) | bare IndexedDB put / get (ms) |');
  lines.push('|---|---|---|---|---|---|---|');
  for (const f of figures) {
    lines.push(
      `| ${f.count.toLocaleString('en')} | ${(f.bytes / 1e6).toFixed(2)} | ${ms(median(f.save))} [${f.save.map(ms).join(', ')}] | ${ms(median(f.load))} [${f.load.map(ms).join(', ')}] | ${ms(median(f.boot))} [${f.boot.map(ms).join(', ')}] | ${ms(median(f.firstRender))} | ${ms(median(f.rawPut))} / ${ms(median(f.rawGet))} |`,
    );
  }
  const at = figures.find((f) => f.count === 10_000);
  if (at) {
    lines.push('');
    lines.push(
      `- at 10,000 items (${(at.bytes / 1e6).toFixed(2)} MB): save ${ms(median(at.save))} ms (goal < 50), load ${ms(median(at.load))} ms (goal < 50), boot ${ms(median(at.boot))} ms (goal < 1000)`,
    );
  }
  const first = figures[0];
  const last = figures[figures.length - 1];
  if (first && last && first !== last) {
    const growth = (pick: (f: Figures) => number[]) => (median(pick(last)) / median(pick(first))).toFixed(1);
    lines.push(
      `- from ${first.count.toLocaleString('en')} to ${last.count.toLocaleString('en')} items (×${last.count / first.count}): save ×${growth((f) => f.save)}, load ×${growth((f) => f.load)}, boot ×${growth((f) => f.boot)}`,
    );
  }
  if (parts) lines.push('', ...anatomyLines(anatomyAt, parts));
  console.log(lines.join('\n'));
}

await main();
