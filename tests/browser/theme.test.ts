// The theme in real Chromium: the entry document's first paint, the system preference followed
// live, every holder on the page kept in step, and storage that the browser refuses.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { findChromium, launchChromium } from '../support/chromium.ts';
import { startEmbeddedServer, type EmbeddedServer } from '../support/embedded-server.ts';
import { bundleHarness } from '../support/bundle-harness.ts';

const dark = 'rgb(20, 20, 22)';
const light = 'rgb(247, 247, 247)';

async function listen(server: Server): Promise<string> {
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
}

function close(server: Server): Promise<void> {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(() => resolve()));
}

/**
 * A browser profile whose content settings block all site data, as a user can choose: touching
 * `localStorage` then throws a SecurityError, exactly as it does for such a user.
 */
async function launchWithStorageBlocked(): Promise<{ context: BrowserContext; dispose(): Promise<void> }> {
  const profile = mkdtempSync(join(tmpdir(), 'halvera-blocked-'));
  mkdirSync(join(profile, 'Default'));
  writeFileSync(join(profile, 'Default', 'Preferences'), JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return {
    context,
    async dispose() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

describe('the theme state and the theme control', () => {
  let harnessServer: Server;
  let origin: string;
  let browser: Browser;

  beforeAll(async () => {
    const harness = await bundleHarness('tests/browser/theme-harness.tsx', 'themeHarness');
    harnessServer = createServer((req, res) => {
      if (req.url === '/harness.js') {
        res.writeHead(200, { 'content-type': 'text/javascript; charset=utf-8' }).end(harness.js);
      } else {
        res.writeHead(200, { 'content-type': 'text/html' }).end(
          `<!doctype html><html><head><meta charset="utf-8"><style>${harness.css}</style><script src="/harness.js"></script></head><body></body></html>`,
        );
      }
    });
    origin = await listen(harnessServer);
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    if (harnessServer) await close(harnessServer);
  });

  type Harness = { themeHarness: { mountThemeControls(n: number, options?: { hidden?: boolean }): void } };

  async function openControls(page: Page, count: number, hidden = false) {
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(origin);
    await page.evaluate(([n, h]) => (window as unknown as Harness).themeHarness.mountThemeControls(n, { hidden: h }), [count, hidden] as const);
    return errors;
  }

  const controls = (page: Page) => page.locator('button.theme-control');
  const marker = (page: Page) => page.evaluate(() => document.documentElement.getAttribute('data-theme'));
  const stored = (page: Page) => page.evaluate(() => localStorage.getItem('pocketparley:theme'));

  it('follows a live switch of the system setting while the preference is "system"', async () => {
    const context = await browser.newContext({ colorScheme: 'dark' });
    const page = await context.newPage();
    await openControls(page, 1);
    await expect.poll(() => controls(page).getAttribute('aria-label')).toBe('Theme: system (dark). Switch to the light palette.');
    expect(await controls(page).getAttribute('title')).toBe('Theme: system — dark');
    expect(await page.getByTestId('resolved').textContent()).toBe('dark');
    await page.emulateMedia({ colorScheme: 'light' });
    await expect.poll(() => page.getByTestId('resolved').textContent()).toBe('light');
    expect(await controls(page).getAttribute('aria-label')).toBe('Theme: system (light). Switch to the light palette.');
    await page.emulateMedia({ colorScheme: 'dark' });
    await expect.poll(() => page.getByTestId('resolved').textContent()).toBe('dark');
    await context.close();
  });

  it('three presses go light, dark and back to system, every control on the page hearing each one', async () => {
    const context = await browser.newContext({ colorScheme: 'light' });
    const page = await context.newPage();
    const errors = await openControls(page, 2);
    const states = async () => [await marker(page), await stored(page), ...(await controls(page).evaluateAll((els) => els.map((e) => e.getAttribute('data-preference'))))];

    await controls(page).nth(0).click();
    await expect.poll(states).toStrictEqual(['light', 'light', 'light', 'light']);
    await controls(page).nth(1).click();
    await expect.poll(states).toStrictEqual(['dark', 'dark', 'dark', 'dark']);
    expect(await page.getByTestId('resolved').textContent()).toBe('dark');
    await controls(page).nth(0).click();
    await expect.poll(states).toStrictEqual([null, null, 'system', 'system']);
    expect(errors).toStrictEqual([]);
    await context.close();
  });

  it('a hidden control is transparent, ignores the pointer and is skipped by keyboard focus', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await context.newPage();
    await openControls(page, 1, true);
    expect(await controls(page).evaluate((el) => [getComputedStyle(el).opacity, getComputedStyle(el).pointerEvents])).toStrictEqual(['0', 'none']);
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('after');
    await context.close();
  });

  it.each([
    ['slides the disc to its new place', 'no-preference', 1],
    ['moves the disc at once when the user prefers reduced motion', 'reduce', 0],
  ] as const)('%s', async (_name, reducedMotion, animations) => {
    const context = await browser.newContext({ reducedMotion });
    const page = await context.newPage();
    await openControls(page, 1);
    const disc = page.locator('.theme-control__disc');
    const shift = () => disc.evaluate((el) => new DOMMatrix(getComputedStyle(el).transform).e);
    expect(await shift()).toBeCloseTo(0.34 * 22);
    await controls(page).click();
    expect(await disc.evaluate((el) => el.getAnimations().length)).toBe(animations);
    await expect.poll(shift).toBeCloseTo(2 * 0.34 * 22);
    await context.close();
  });

  it('with storage blocked by the browser, pressing the control still switches the theme for the rest of the run', async () => {
    const blocked = await launchWithStorageBlocked();
    try {
      const page = await blocked.context.newPage();
      await page.emulateMedia({ colorScheme: 'light' });
      const errors = await openControls(page, 1);
      expect(await page.evaluate(() => {
        try {
          void window.localStorage;
          return 'readable';
        } catch (error) {
          return (error as Error).name;
        }
      })).toBe('SecurityError');

      await controls(page).click();
      await expect.poll(() => marker(page)).toBe('light');
      await controls(page).click();
      await expect.poll(() => marker(page)).toBe('dark');
      expect(await controls(page).getAttribute('aria-label')).toBe('Theme: dark. Switch to follow the system.');
      // A holder created after the switch agrees with it, though nothing could be stored.
      await page.evaluate(() => (window as unknown as Harness).themeHarness.mountThemeControls(1));
      await expect.poll(() => controls(page).evaluateAll((els) => els.map((e) => e.getAttribute('data-preference')))).toStrictEqual(['dark', 'dark']);
      await controls(page).nth(1).click();
      await expect.poll(() => marker(page)).toBe(null);
      expect(errors).toStrictEqual([]);
    } finally {
      await blocked.dispose();
    }
  });
});

describe('the entry document before the first paint', () => {
  let entry: EmbeddedServer;
  let browser: Browser;

  beforeAll(async () => {
    // The host's own bytes and security policy, so the inline script runs only if its hash holds.
    entry = await startEmbeddedServer();
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    await entry?.stop();
  });

  /**
   * Opens the entry document with the module scripts held back, so that only the inline script
   * and the style sheet act, and records what the first frame with a body would paint.
   */
  async function firstFrame(system: 'light' | 'dark', storedTheme: string | null) {
    const context = await browser.newContext({ colorScheme: system });
    const page = await context.newPage();
    await page.goto(entry.origin + '/');
    await page.evaluate((value) => {
      if (value === null) localStorage.removeItem('pocketparley:theme');
      else localStorage.setItem('pocketparley:theme', value);
    }, storedTheme);
    await page.route(/\.js(\?|$)/, (route) => route.abort());
    await page.addInitScript(() => {
      (window as unknown as { firstFrame: Promise<unknown> }).firstFrame = new Promise((resolve) => {
        const look = () => {
          if (!document.body) return void requestAnimationFrame(look);
          resolve({ marker: document.documentElement.getAttribute('data-theme'), background: getComputedStyle(document.body).backgroundColor });
        };
        requestAnimationFrame(look);
      });
    });
    await page.reload();
    const frame = await page.evaluate(() => (window as unknown as { firstFrame: Promise<unknown> }).firstFrame);
    const shot = await page.screenshot({ clip: { x: 5, y: 5, width: 1, height: 1 } });
    return { frame, page, context, shot };
  }

  it.each([
    ['a stored "dark" paints dark from the first frame on a light system', 'light', 'dark', 'dark', dark],
    ['a stored "light" paints light on a dark system', 'dark', 'light', 'light', light],
    ['nothing stored follows a dark system without a marker', 'dark', null, null, dark],
    ['an empty stored value sets no marker and follows the system', 'light', '', null, light],
  ] as const)('%s', async (_name, system, storedTheme, expectedMarker, background) => {
    const { frame, context, shot } = await firstFrame(system, storedTheme);
    expect(frame).toStrictEqual({ marker: expectedMarker, background });
    const decoded = await context.newPage();
    // The screenshot of that page holds one pixel of its canvas.
    const pixel = await decoded.evaluate(async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(1, 1);
      const ctx = canvas.getContext('2d')!;
      ctx.drawImage(bitmap, 0, 0);
      const [r, g, b] = ctx.getImageData(0, 0, 1, 1).data;
      return `rgb(${r}, ${g}, ${b})`;
    }, [...shot]);
    expect(pixel).toBe(background);
    await context.close();
  });

  it('once the client has started, the stored theme still holds', async () => {
    const context = await browser.newContext({ colorScheme: 'light' });
    const page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(entry.origin + '/');
    await page.evaluate(() => localStorage.setItem('pocketparley:theme', 'dark'));
    await page.reload({ waitUntil: 'networkidle' });
    expect(await page.evaluate(() => [document.documentElement.getAttribute('data-theme'), getComputedStyle(document.body).backgroundColor])).toStrictEqual(['dark', dark]);
    expect(errors).toStrictEqual([]);
    await context.close();
  });

  it('without a marker the palette follows a live switch of the system setting', async () => {
    const { page, context } = await firstFrame('light', null);
    const canvas = () => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(await canvas()).toBe(light);
    await page.emulateMedia({ colorScheme: 'dark' });
    await expect.poll(canvas).toBe(dark);
    await context.close();
  });
});
