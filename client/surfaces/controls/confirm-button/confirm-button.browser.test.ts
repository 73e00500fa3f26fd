import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../../../../tests/support/chromium.ts';
import { loadModules, startModuleServer, type ModuleServer } from '../../../../tests/support/module-server.ts';
import type * as Render from '../../../../tests/support/react-render.tsx';
import type * as Confirm from './confirm-button.tsx';

type Modules = { __modules: { ui: typeof Render; c: typeof Confirm }; confirmed: number };

let server: ModuleServer;
let browser: Browser;

beforeAll(async () => {
  server = await startModuleServer();
  browser = await launchChromium();
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

/** A confirm button on a page whose clock the test moves. */
async function mounted(): Promise<Page> {
  const page = await (await browser.newContext()).newPage();
  await page.clock.install();
  await page.goto(server.blankPage);
  await loadModules(page, { ui: '/tests/support/react-render.tsx', c: '/client/surfaces/controls/confirm-button/confirm-button.tsx' });
  await page.evaluate(() => {
    const w = window as unknown as Modules;
    w.confirmed = 0;
    w.__modules.ui.renderInto(w.__modules.c.ConfirmButton, { label: 'Forget', armedLabel: 'Forget? You will re-enter it', onConfirm: () => void (w.confirmed += 1) });
    document.body.append(Object.assign(document.createElement('button'), { textContent: 'elsewhere' }));
  });
  // Time stands still but for the test's own steps, so a slow machine cannot run out the window.
  await page.clock.pauseAt(Date.now() + 1000);
  return page;
}

const confirmed = (page: Page) => page.evaluate(() => (window as unknown as Modules).confirmed);

describe('the two-press confirm button', () => {
  it('a second press within 3 s runs the action and disarms it', async () => {
    const page = await mounted();
    await page.getByRole('button', { name: 'Forget' }).click();
    const armed = page.getByRole('button', { name: 'Forget? You will re-enter it' });
    expect(await armed.getAttribute('data-armed')).toBe('true');
    await page.clock.runFor(2900);
    await armed.click();
    expect(await confirmed(page)).toBe(1);
    expect(await page.getByRole('button', { name: 'Forget', exact: true }).getAttribute('data-armed')).toBeNull();
    await page.context().close();
  });

  it('disarms by itself 3 s after arming, and at once when it loses focus', async () => {
    const page = await mounted();
    const button = page.locator('button.confirm-button');
    await button.click();
    await page.clock.runFor(3000);
    expect(await button.textContent()).toBe('Forget');
    await button.click();
    expect(await button.textContent()).toBe('Forget? You will re-enter it');
    await page.getByRole('button', { name: 'elsewhere' }).focus();
    expect(await button.textContent()).toBe('Forget');
    await button.click();
    expect(await confirmed(page)).toBe(0);
    await page.context().close();
  });
});
