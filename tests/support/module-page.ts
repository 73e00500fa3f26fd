// One real Chromium page per test file, on the module server, with the named client modules
// loaded on it (`window.__modules`); closed with the file.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { launchChromium } from './chromium.ts';
import { loadModules, startModuleServer, type ModuleServer } from './module-server.ts';

/** Returns the page, to be called inside tests once the file's set-up has run. */
export function modulePagePerFile(modules: Record<string, string>): () => Page {
  let server: ModuleServer | undefined;
  let browser: Browser | undefined;
  let page: Page | undefined;
  beforeAll(async () => {
    server = await startModuleServer();
    browser = await launchChromium();
    page = await browser.newPage();
    await page.goto(server.blankPage);
    await loadModules(page, modules);
  });
  afterAll(async () => {
    await browser?.close();
    await server?.stop();
  });
  return () => {
    if (!page) throw new Error('the module page is opened in the file set-up');
    return page;
  };
}
