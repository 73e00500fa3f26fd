// Opening the settings sheet in the real window: the host under WebKitWebDriver, a fresh window
// (so a fresh page life, whose first opening fetches the sheet's code from the embedded table) per
// round, the sidebar's settings button pressed in the page, and the time to the frame that first
// draws the sheet read in the page, as the Chromium benchmark reads it.
import { loaded, openHostWindow } from '../../tests/host/host-session.ts';

const rounds = Number(process.env.SETTINGS_WINDOW_ROUNDS ?? 6);
const laterPerRound = 5;

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};
const ms = (value: number) => value.toFixed(1);

const OPEN_AND_TIME = `
  const button = document.querySelector('button[aria-label^="Settings ("]');
  if (!button) throw new Error('no settings button in the window');
  return await new Promise((resolve) => {
    const start = performance.now();
    const observer = new MutationObserver(() => {
      if (!document.querySelector('[role="dialog"][aria-label="Settings"], [role="dialog"]')) return;
      observer.disconnect();
      const inDocument = performance.now() - start;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve({ inDocument, painted: performance.now() - start });
        channel.port2.postMessage(null);
      });
    });
    observer.observe(document.body, { childList: true, subtree: true });
    button.click();
  });`;

const CLOSE = `
  const done = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === 'Done');
  if (!done) throw new Error('no Done button in the sheet');
  done.click();
  await new Promise((resolve) => {
    const check = () => (document.querySelector('[role="dialog"]') ? setTimeout(check, 20) : resolve(null));
    check();
  });`;

async function main() {
  const first: { inDocument: number; painted: number }[] = [];
  const later: number[] = [];
  for (let round = 0; round < rounds + 1; round += 1) {
    const host = await openHostWindow();
    try {
      await loaded(host.session);
      await host.session.waitFor('return document.querySelector(\'button[aria-label^="Settings ("]\')', 20_000);
      // Let the window settle as it does before the user reaches for settings.
      await host.session.executeAsync('await new Promise((resolve) => setTimeout(resolve, 500));');
      const opened = await host.session.executeAsync<{ inDocument: number; painted: number }>(OPEN_AND_TIME);
      await host.session.executeAsync(CLOSE);
      const again: number[] = [];
      for (let i = 0; i < laterPerRound; i += 1) {
        again.push((await host.session.executeAsync<{ painted: number }>(OPEN_AND_TIME)).painted);
        await host.session.executeAsync(CLOSE);
      }
      // The first window warms the web process's own caches and is not counted.
      if (round > 0) {
        first.push(opened);
        later.push(...again);
      }
    } finally {
      await host.close();
    }
  }
  const painted = first.map((f) => f.painted);
  console.log(`- rounds: ${rounds}, each a fresh window; ${laterPerRound} later openings per round`);
  console.log('');
  console.log('| opening | goal (ms) | median (ms) | slowest (ms) | all (ms) |');
  console.log('|---|---|---|---|---|');
  console.log(`| first, to the sheet in the document | | ${ms(median(first.map((f) => f.inDocument)))} | ${ms(Math.max(...first.map((f) => f.inDocument)))} | ${first.map((f) => ms(f.inDocument)).join(', ')} |`);
  console.log(`| first, to its first painted frame | < 300 | ${ms(median(painted))} | ${ms(Math.max(...painted))} | ${painted.map(ms).join(', ')} |`);
  console.log(`| later, to the first painted frame | < 100 | ${ms(median(later))} | ${ms(Math.max(...later))} | ${later.length} openings |`);
}

await main();
