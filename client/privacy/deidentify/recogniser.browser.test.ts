import { afterAll, beforeAll, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../../../tests/support/chromium.ts';
import { loadModules, startModuleServer, type ModuleServer } from '../../../tests/support/module-server.ts';
import type * as Engine from './index.ts';

let server: ModuleServer;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  server = await startModuleServer();
  browser = await launchChromium();
  page = await browser.newPage();
  await page.goto(server.blankPage);
  await loadModules(page, { engine: '/client/privacy/deidentify/index.ts' });
});

afterAll(async () => {
  await browser?.close();
  await server?.stop();
});

it('in a real page the recogniser loads on demand, and until then the cue words stand for it', async () => {
  const result = await page.evaluate(async () => {
    const { engine } = (window as unknown as { __modules: { engine: typeof Engine } }).__modules;
    const recogniser = engine.createPersonRecogniser();
    const options = { participants: [{ canonicalName: 'Adaeze Okafor' }], redactNicknames: true, recogniser };
    const text = 'Mrs Okafor and her husband Emeka; please ring Bethany Kerr.';
    const before = engine.deidentifyText(text, options).text;
    await recogniser.load();
    const after = engine.deidentifyText(text, options);
    return { before, after: after.text, people: after.unregisteredPeople.map((p) => p.foundBy) };
  });
  expect(result.before).toBe('Mrs [PERSON_1] and her husband [PERSON_2]; please ring Bethany Kerr.');
  expect(result.after).toBe('Mrs [PERSON_1] and her husband [PERSON_2]; please ring [PERSON_3].');
  expect(result.people).toEqual(['cue', 'recogniser']);
});
