// The settings sheet and its persona studio in real Chromium, over the page's real local storage:
// the sheet's keys and focus, moving between sections, the studio's tabs and edits, and what
// other pages of the client hear.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium.ts';
import { loadModules, startModuleServer, type ModuleServer } from '../support/module-server.ts';
import type * as Harness from './settings-harness.tsx';

type Mount = 'mountSettings' | 'mountShell' | 'mountListener';
type Window = { __modules: { h: typeof Harness }; activations: unknown[] };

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

async function open(
  context: BrowserContext,
  mount: Mount = 'mountSettings',
  stored: Record<string, string> = {},
  options: Harness.HarnessOptions = {},
): Promise<Page> {
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  (page as Page & { errors: string[] }).errors = errors;
  await page.goto(server.blankPage);
  await page.evaluate((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, stored);
  await loadModules(page, { h: '/tests/browser/settings-harness.tsx' });
  await page.evaluate(([name, given]) => (window as unknown as Window).__modules.h[name](given), [mount, options] as const);
  return page;
}

const errorsOf = (page: Page) => (page as Page & { errors: string[] }).errors;
const focused = (page: Page) => page.evaluate(() => [document.activeElement?.getAttribute('role') ?? document.activeElement?.tagName, document.activeElement?.textContent]);
const dialog = (page: Page) => page.getByRole('dialog', { name: 'Settings' });
const tab = (page: Page, name: string) => page.getByRole('tab', { name, exact: true });
const studio = (page: Page, name: string) => page.getByRole('region', { name: `${name} studio` });
const rowButton = (page: Page, name: string) => page.getByRole('group', { name: 'Your personas' }).getByRole('button', { name, exact: true });
const storedPersonas = (page: Page) => page.evaluate(() => localStorage.getItem('halvera:personas:v1'));

async function openSheet(page: Page) {
  await page.getByRole('button', { name: 'Open settings' }).click();
  await dialog(page).waitFor();
}

describe('the settings sheet', () => {
  it('is fetched on first opening, opens on the personas tab, and Escape and Done give focus back', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    const fetched = () => page.evaluate(() => performance.getEntriesByType('resource').some((e) => e.name.includes('/settings/sheet/settings-sheet.tsx')));
    expect(await fetched()).toBe(false);

    await openSheet(page);
    expect(await fetched()).toBe(true);
    await expect.poll(() => focused(page)).toStrictEqual(['tab', 'personas']);
    expect(await tab(page, 'personas').getAttribute('aria-selected')).toBe('true');
    expect(await page.getByRole('tablist', { name: 'Settings sections' }).getByRole('tab').count()).toBe(1);
    // The only section of this build: the arrows wrap around onto it.
    await page.keyboard.press('ArrowRight');
    expect(await focused(page)).toStrictEqual(['tab', 'personas']);

    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    expect(await focused(page)).toStrictEqual(['BUTTON', 'Open settings']);

    // Opened by its shortcut, it gives focus back to where it was.
    await page.getByRole('button', { name: 'Elsewhere' }).focus();
    await page.keyboard.press('Control+Comma');
    await dialog(page).waitFor();
    await expect.poll(() => focused(page)).toStrictEqual(['tab', 'personas']);
    await page.getByRole('button', { name: 'Done' }).click();
    await dialog(page).waitFor({ state: 'detached' });
    expect(await focused(page)).toStrictEqual(['BUTTON', 'Elsewhere']);
    expect(errorsOf(page)).toStrictEqual([]);
    await context.close();
  });

  it('Escape in the appearance editor closes only the editor; the next one closes the sheet', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await open(context);
    await openSheet(page);
    await page.getByRole('button', { name: 'Change Zevoz appearance' }).click();
    await page.getByRole('radiogroup', { name: 'Persona shape' }).waitFor();
    await page.keyboard.press('Escape');
    await page.getByRole('radiogroup', { name: 'Persona shape' }).waitFor({ state: 'detached' });
    expect(await dialog(page).isVisible()).toBe(true);
    expect(await focused(page)).toStrictEqual(['BUTTON', '']);
    await page.keyboard.press('Escape');
    await dialog(page).waitFor({ state: 'detached' });
    await context.close();
  });

  it('arrow keys move between sections with wrap-around, and focus the tab they reach', async () => {
    const context = await browser.newContext();
    const page = await open(context, 'mountShell');
    await openSheet(page);
    await expect.poll(() => focused(page)).toStrictEqual(['tab', 'personas']);
    const selected = () => page.getByRole('tab', { selected: true }).textContent();
    const panel = () => page.getByRole('tabpanel').textContent();
    for (const [key, section] of [
      ['ArrowLeft', 'data'],
      ['ArrowLeft', 'appearance'],
      ['ArrowRight', 'data'],
      ['ArrowRight', 'personas'],
      ['ArrowRight', 'connections'],
    ] as const) {
      await page.keyboard.press(key);
      expect([await selected(), (await focused(page))[1]]).toStrictEqual([section, section]);
      await expect.poll(panel).toBe(`The ${section} section`);
    }
    await context.close();
  });

  it('a drag moves one section on or back, never around the ends', async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 700 } });
    const page = await open(context, 'mountShell');
    await openSheet(page);
    const selected = () => page.getByRole('tab', { selected: true }).textContent();
    /** Moves the pointer by dx in steps, `pause` ms apart, so that its speed is what a hand makes. */
    async function drag(dx: number, steps: number, pause: number) {
      await page.mouse.move(500, 400);
      await page.mouse.down();
      for (let i = 1; i <= steps; i += 1) {
        await page.mouse.move(500 + (dx * i) / steps, 400);
        await page.waitForTimeout(pause);
      }
      await page.mouse.up();
    }
    // More than 28 % of the width, slowly: one on.
    await drag(-320, 16, 40);
    await expect.poll(selected).toBe('connections');
    // Short and slow: nothing.
    await drag(150, 10, 60);
    expect(await selected()).toBe('connections');
    // Short and fast: one back.
    await drag(120, 3, 10);
    await expect.poll(selected).toBe('personas');
    // A flick to the right on the first section: no wrap-around.
    await drag(160, 3, 10);
    expect(await selected()).toBe('personas');
    await context.close();
  });
});

describe('the persona studio', () => {
  it('its tabs cycle with the arrows and wrap around; Home and End jump to the ends', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await open(context);
    await openSheet(page);
    const region = studio(page, 'Zevoz');
    await region.getByRole('tab', { name: 'Model' }).click();
    expect(await region.getByRole('tabpanel').textContent()).toContain('THINKING LEVEL');
    const selected = () => region.getByRole('tablist', { name: 'Persona studio sections' }).getByRole('tab', { selected: true }).textContent();
    for (const [key, name, shows] of [
      ['ArrowLeft', 'Review', 'Product policy'],
      ['ArrowRight', 'Model', '4 MODELS'],
      ['End', 'Review', 'Zevoz instructions'],
      ['Home', 'Model', 'Gemini 3.5 Flash'],
      ['ArrowRight', 'Skills', 'Source scout'],
      ['ArrowRight', 'Instructions', 'PERSONA INSTRUCTIONS'],
      ['ArrowRight', 'Context', 'No working folder is shared with chat in this build.'],
    ] as const) {
      await page.keyboard.press(key);
      expect([await selected(), (await focused(page))[1]]).toStrictEqual([name, name]);
      expect(await region.getByRole('tabpanel').textContent()).toContain(shows);
    }
    expect(await region.getByRole('radio', { name: 'include' }).isDisabled()).toBe(true);
    await context.close();
  });

  it('renaming a built-in saves a copy marked "YOURS" in its place, and the edit survives a reload', async () => {
    const context = await browser.newContext();
    const page = await open(context);
    await openSheet(page);
    const name = page.getByRole('textbox', { name: 'Persona name' });
    await name.click();
    await name.press('End');
    // Typed as a user types: the copy is made on the first key and the rest go on into it.
    await name.pressSequentially(' 2');
    expect(await name.inputValue()).toBe('Zevoz 2');
    await rowButton(page, 'Zevoz 2 YOURS').waitFor();
    expect(await rowButton(page, 'Zevoz ORIGINAL').count()).toBe(0);
    expect(await studio(page, 'Zevoz 2').getByRole('button', { name: 'Save changes' }).isEnabled()).toBe(true);
    await page.getByRole('button', { name: 'Save changes' }).click();
    await page.getByRole('button', { name: 'Saved' }).waitFor();
    expect(await page.getByRole('status').filter({ hasText: 'saved' }).textContent()).toBe('All changes saved.');
    expect(await page.getByTestId('active-persona').textContent()).toBe('Zevoz 2');

    await page.reload();
    await loadModules(page, { h: '/tests/browser/settings-harness.tsx' });
    await page.evaluate(() => (window as unknown as Window).__modules.h.mountSettings());
    expect(await page.getByTestId('active-persona').textContent()).toBe('Zevoz 2');
    await openSheet(page);
    await studio(page, 'Zevoz 2').waitFor();
    expect(await page.getByRole('group', { name: 'Your personas' }).getByRole('button').allTextContents()).toStrictEqual([
      'New personaMAKE YOURS',
      'SwiftORIGINAL',
      'SageORIGINAL',
      'MuseORIGINAL',
      'Zevoz 2YOURS',
    ]);
    expect(JSON.parse((await storedPersonas(page))!).personas).toMatchObject([{ name: 'Zevoz 2', basePersonaId: 'zevoz', source: 'user' }]);
    expect(errorsOf(page)).toStrictEqual([]);
    await context.close();
  });

  it('hovering an option previews it on the figure; choosing it edits the draft', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await open(context);
    await openSheet(page);
    await rowButton(page, 'Sage ORIGINAL').click();
    const figure = page.getByRole('button', { name: 'Change Sage appearance' });
    const drawn = () => figure.locator('svg').evaluate((svg) => `${svg.getAttribute('data-silhouette')} ${svg.getAttribute('data-temperament')}`);
    await figure.click();
    await page.getByRole('radio', { name: /^Stone Grounded/ }).hover();
    expect(await drawn()).toBe('stone calm');
    await page.getByRole('radio', { name: /^Energetic/ }).hover();
    expect(await drawn()).toBe('orbit bright');
    await page.getByRole('heading', { name: 'Change the icon' }).hover();
    expect(await drawn()).toBe('orbit calm');
    expect(await storedPersonas(page)).toBeNull();
    await page.getByRole('radio', { name: 'Moss' }).click();
    await rowButton(page, 'Sage YOURS').waitFor();
    expect(JSON.parse((await storedPersonas(page))!).personas[0].appearance).toStrictEqual({ silhouette: 'orbit', accent: '#4f9c7a', temperament: 'calm' });
    await context.close();
  });

  it('a new persona starts saved on its Model tab; unsaved changes show until saved; archiving puts it in the restorable archive', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await open(context);
    await openSheet(page);
    await studio(page, 'Zevoz').getByRole('tab', { name: 'Review' }).click();
    await rowButton(page, 'New persona MAKE YOURS').click();
    const region = studio(page, 'New persona');
    expect(await region.getByRole('tab', { selected: true }).textContent()).toBe('Model');
    expect(await region.getByRole('status').textContent()).toBe('All changes saved.');
    await region.getByRole('button', { name: /^Claude Sonnet 5/ }).click();
    await region.getByRole('radio', { name: /^Deep/ }).click();
    expect(await region.getByRole('status').textContent()).toBe('You have unsaved changes.');
    expect(await region.getByText('Claude Sonnet 5 · Deep thinking · Supportive style').count()).toBe(1);
    await region.getByRole('switch', { name: 'Use New persona' }).click();
    // Using it saved it first.
    expect(await region.getByRole('status').textContent()).toBe('All changes saved.');
    expect(JSON.parse((await storedPersonas(page))!).personas[0].runtime).toStrictEqual({ kind: 'chat', modelId: 'claude_eu', thinkingLevel: 'deep' });

    await region.getByRole('button', { name: 'Archive persona' }).click();
    // The archived persona was active: its place goes back to the default.
    await studio(page, 'Zevoz').waitFor();
    const archive = page.getByRole('region', { name: 'ARCHIVE · RESTORABLE' });
    expect(await archive.getByRole('listitem').textContent()).toBe('New personaRestore');
    await archive.getByRole('button', { name: 'Restore' }).click();
    await archive.waitFor({ state: 'detached' });
    await rowButton(page, 'New persona YOURS').waitFor();
    await context.close();
  });

  it('a second page of the client hears an activation made in the studio', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const listener = await open(context, 'mountListener');
    const page = await open(context);
    expect(await listener.getByTestId('active-persona').textContent()).toBe('Zevoz');
    await openSheet(page);
    await rowButton(page, 'Sage ORIGINAL').click();
    await page.getByRole('switch', { name: 'Use Sage' }).click();
    await expect.poll(() => listener.getByTestId('active-persona').textContent()).toBe('Sage');
    expect(await page.evaluate(() => (window as unknown as Window).activations)).toStrictEqual([{ personaId: 'sage', modelId: 'seek_eu' }]);
    await context.close();
  });

  const valid = { schemaVersion: 1, id: 'persona-kept', source: 'user', name: 'Night shift', runtime: { kind: 'chat', modelId: 'eden-quick' } };
  const broken = { schemaVersion: 1, id: 'persona-future', source: 'user', name: 'From a later version', runtime: { kind: 'chat', modelId: 'gemini_eu_2' } };

  it.each([
    [
      'an entry that cannot be read is kept as it was, and the studio says so',
      JSON.stringify({ personas: [valid, broken] }),
      'One stored persona could not be read. It is kept as it was.',
      (text: string | null) => expect(JSON.parse(text!).personas.at(-1)).toStrictEqual(broken),
    ],
    [
      'a key that cannot be read is never written over',
      '{"personas": [',
      'Your saved personas could not be read, so changes made now last only until the app closes.',
      (text: string | null) => expect(text).toBe('{"personas": ['),
    ],
  ])('%s', async (_name, text, note, check) => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await open(context, 'mountSettings', { 'halvera:personas:v1': text });
    await openSheet(page);
    expect(await page.getByRole('note').textContent()).toBe(note);
    await rowButton(page, 'New persona MAKE YOURS').click();
    await studio(page, 'New persona').waitFor();
    check(await storedPersonas(page));
    await context.close();
  });

  it('a stored persona naming a model of the earlier catalogue is offered on the model it now has', async () => {
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    const page = await open(context, 'mountSettings', { 'halvera:personas:v1': JSON.stringify({ personas: [valid] }) });
    await openSheet(page);
    await rowButton(page, 'Night shift YOURS').click();
    expect(await studio(page, 'Night shift').getByRole('button', { name: /^DeepSeek V4 Flash/ }).getAttribute('aria-pressed')).toBe('true');
    await context.close();
  });
});

describe('where the local model is offered', () => {
  /** A chat service that reports local runtimes and takes a local selection, as the real one does. */
  function localService() {
    let selection = { connection: 'ollama', model: 'gpt-oss:20b' };
    const selections: unknown[] = [];
    const server: Server = createServer((req, res) => {
      res.setHeader('access-control-allow-origin', '*');
      res.setHeader('access-control-allow-headers', '*');
      if (req.method === 'OPTIONS') return void res.writeHead(204).end();
      if (req.method === 'GET' && req.url === '/api/chat?probe=1') {
        return void res.writeHead(200, { 'content-type': 'application/json' }).end(
          JSON.stringify({
            credentials: { source: 'local-config', connections: {} },
            runtimes: {
              ollama: { available: true, state: 'ready', detail: 'Serving.', models: [{ id: 'gpt-oss:20b', format: 'gguf' }] },
              lmstudio: { available: false, state: 'offline', detail: 'LM Studio is not running.', models: [{ id: 'qwen3-8b', format: 'mlx' }] },
            },
            localSelection: selection,
          }),
        );
      }
      if (req.method === 'POST' && req.url === '/api/local-models/select') {
        let body = '';
        req.on('data', (chunk) => (body += chunk));
        req.on('end', () => {
          selection = JSON.parse(body);
          selections.push(selection);
          res.writeHead(200, { 'content-type': 'application/json' }).end('{}');
        });
        return;
      }
      res.writeHead(404).end();
    });
    return { server, selections };
  }

  it('the Model tab lists what the runtimes found; using a persona on one of them selects it with the service first', async () => {
    const { server, selections } = localService();
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    const chatUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}/api/chat`;
    const context = await browser.newContext({ reducedMotion: 'reduce' });
    try {
      const page = await open(context, 'mountSettings', { 'pocketparley:experience': 'developer' }, { consumer: { chatUrl } });
      await openSheet(page);
      // The local model is offered, so Ember is too.
      await rowButton(page, 'Ember ORIGINAL').waitFor();
      await rowButton(page, 'New persona MAKE YOURS').click();
      const region = studio(page, 'New persona');
      await region.getByText('2 MODELS · 2 ROUTES').waitFor();
      expect(await region.getByRole('region', { name: 'LM Studio' }).textContent()).toContain('Found · start to run');
      await region.getByRole('region', { name: 'LM Studio' }).getByRole('button', { name: /^qwen3-8b/ }).click();
      expect(await region.getByText('qwen3-8b · Balanced thinking · Supportive style').count()).toBe(1);
      await region.getByRole('switch', { name: 'Use New persona' }).click();
      await expect.poll(() => page.evaluate(() => (window as unknown as Window).activations.length)).toBe(1);
      expect(selections).toStrictEqual([{ connection: 'lmstudio', model: 'qwen3-8b' }]);
      expect((await page.evaluate(() => (window as unknown as Window).activations))[0]).toMatchObject({ modelId: 'local_chat', localModel: { connection: 'lmstudio', model: 'qwen3-8b' } });
    } finally {
      await context.close();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    }
  });
});
