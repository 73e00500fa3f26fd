// Opening the settings sheet in real Chromium: the first opening of a page's life, which fetches
// the sheet's chunk and its style sheet, then draws it; and later openings, which only draw. The
// page is the production build of the settings harness served over loopback HTTP; every round is
// a fresh browser context, so the first opening never finds the chunk in a cache.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize } from 'node:path';
import type { Page } from 'playwright-core';
import { launchChromium } from '../../tests/support/chromium.ts';
import { repoRoot } from '../../tests/support/paths.ts';

const app = join(repoRoot, 'bench/.scratch/settings/app');
const rounds = Number(process.env.SETTINGS_BENCH_ROUNDS ?? 9);
const laterPerRound = 5;

const types: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};
const ms = (value: number) => value.toFixed(1);

/**
 * Presses the page's settings button and resolves once the frame that first draws the sheet has
 * been painted: the dialog is seen in the document, then the next frame's callback runs, and a
 * task queued from it runs after that frame is rendered.
 */
function openAndTime(page: Page): Promise<{ inDocument: number; painted: number }> {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Open settings')!;
        const start = performance.now();
        const seen = () => {
          const inDocument = performance.now() - start;
          requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve({ inDocument, painted: performance.now() - start });
            channel.port2.postMessage(null);
          });
        };
        const observer = new MutationObserver(() => {
          if (!document.querySelector('[role="dialog"]')) return;
          observer.disconnect();
          seen();
        });
        observer.observe(document.body, { childList: true, subtree: true });
        button.click();
      }),
  );
}

async function close(page: Page) {
  await page.keyboard.press('Escape');
  await page.locator('[role="dialog"]').waitFor({ state: 'detached' });
}

function sheetChunk(): { name: string; bytes: number } {
  const assets = join(app, 'assets');
  const name = readdirSync(assets).find((f) => f.startsWith('settings-sheet') && f.endsWith('.js'))!;
  const css = readdirSync(assets).filter((f) => f.startsWith('settings-sheet') && f.endsWith('.css'));
  return { name: [name, ...css].join(', '), bytes: [name, ...css].reduce((sum, f) => sum + statSync(join(assets, f)).size, 0) };
}

async function main() {
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname)).replace(/^([/\\])+/, '');
    const file = join(app, path === '' ? 'index.html' : path);
    if (!file.startsWith(app)) return void res.writeHead(404).end();
    let body: Buffer;
    try {
      body = readFileSync(file);
    } catch {
      return void res.writeHead(404).end();
    }
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const browser = await launchChromium();
  const first: { inDocument: number; painted: number }[] = [];
  const later: number[] = [];
  try {
    for (let round = 0; round < rounds + 1; round += 1) {
      const context = await browser.newContext({ viewport: { width: 1360, height: 900 } });
      const page = await context.newPage();
      await page.goto(origin, { waitUntil: 'load' });
      await page.getByRole('button', { name: 'Open settings' }).waitFor();
      // Let the page settle as a window does before the user reaches for settings.
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
      const opened = await openAndTime(page);
      await close(page);
      const again: number[] = [];
      for (let i = 0; i < laterPerRound; i += 1) {
        again.push((await openAndTime(page)).painted);
        await close(page);
      }
      // The first round warms the browser process itself and is not counted.
      if (round > 0) {
        first.push(opened);
        later.push(...again);
      }
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  const chunk = sheetChunk();
  const firstPainted = first.map((f) => f.painted);
  console.log(`- rounds: ${rounds}, each in a fresh browser context; ${laterPerRound} later openings per round`);
  console.log(`- the sheet's chunk: ${chunk.name}, ${(chunk.bytes / 1024).toFixed(1)} KB uncompressed`);
  console.log('');
  console.log('| opening | goal (ms) | median (ms) | slowest (ms) | all (ms) |');
  console.log('|---|---|---|---|---|');
  console.log(`| first, to the sheet in the document | | ${ms(median(first.map((f) => f.inDocument)))} | ${ms(Math.max(...first.map((f) => f.inDocument)))} | ${first.map((f) => ms(f.inDocument)).join(', ')} |`);
  console.log(`| first, to its first painted frame | < 300 | ${ms(median(firstPainted))} | ${ms(Math.max(...firstPainted))} | ${firstPainted.map(ms).join(', ')} |`);
  console.log(`| later, to the first painted frame | < 100 | ${ms(median(later))} | ${ms(Math.max(...later))} | ${later.length} openings |`);
}

await main();
