// The persona carousel and the evidence comparison in the real window, with the real X wheel,
// mouse and keys: the carousel turns and settles under WebKit's own wheel and drag events, and a
// conversation whose turns carry evidence sources (written into the window's own database, as
// stored data would be) is compared in the bar. Screenshots of both, light and dark, go to
// build/screens.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { CONVERSATION, evidenceItems } from '../browser/evidence-conversation.ts';
import { clickElement, hostWindowId, pressKeys, xdotool } from './desktop.ts';
import { loaded, openHostWindow, type HostWindow } from './host-session.ts';

import { COMPOSER } from './conversation-window.ts';
const PERSONA_BUTTON = 'button[aria-label^="Persona: "]';
const CHOOSER = '[role="listbox"][aria-label="Choose persona"]';
const poll = { timeout: 15_000, interval: 100 };
const screens = join(repoRoot, 'build', 'screens');

let host: HostWindow;
let windowId: string;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function screenshot(name: string): void {
  execFileSync('import', ['-window', windowId, join(screens, `${name}.png`)]);
}

/** The screen point at the centre of an element of the page. */
async function centreOf(css: string): Promise<{ x: number; y: number }> {
  const box = await host.session.execute<{ x: number; y: number; top: number }>(`
    const rect = document.querySelector(${JSON.stringify(css)}).getBoundingClientRect();
    return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2, top: window.outerHeight - window.innerHeight };`);
  const origin = /Position: (-?\d+),(-?\d+)/.exec(xdotool('getwindowgeometry', windowId));
  return { x: Number(origin?.[1] ?? 0) + Math.round(box.x), y: Number(origin?.[2] ?? 0) + box.top + Math.round(box.y) };
}

const centredPersona = () =>
  host.session.execute<string>(`const box = document.querySelector(${JSON.stringify(CHOOSER)});
    return box ? document.getElementById(box.getAttribute('aria-activedescendant'))?.getAttribute('aria-label') ?? '' : '';`);
/** Whether the strip rests exactly on a slot. */
const onASlot = () =>
  host.session.execute<boolean>(`const track = document.querySelector('.persona-chooser__track');
    const offset = -new DOMMatrix(getComputedStyle(track).transform).m41 - 88;
    return Math.abs(offset / 176 - Math.round(offset / 176)) < 0.01;`);

/** Adds the evidence conversation to the window's stored workspace and starts the page again on it. */
async function seedEvidenceConversation(): Promise<void> {
  const workspace = { id: CONVERSATION, name: 'Lab results review', color: '#4d9ca3', kind: 'conversation', participants: [] };
  await host.session.executeAsync<void>(
    `const [workspace, items] = arguments;
    const db = await new Promise((resolve, reject) => {
      const request = indexedDB.open('pocketparley-clinical-development');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    const store = () => db.transaction('snapshots', 'readwrite').objectStore('snapshots');
    const live = await new Promise((resolve, reject) => {
      const request = store().get('active-board');
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
    // A first start that changed nothing has saved nothing yet.
    const base = live ?? { items: [], workspaces: [], groupingMode: 'status', version: 0 };
    const next = { ...base, version: base.version + 1, activeWorkspaceId: workspace.id,
      workspaces: [...base.workspaces.filter((w) => w.id !== workspace.id), workspace],
      items: [...base.items.filter((item) => item.workspaceId !== workspace.id), ...items] };
    await new Promise((resolve, reject) => {
      const request = store().put(next, 'active-board');
      request.onsuccess = () => resolve(undefined);
      request.onerror = () => reject(request.error);
    });
    db.close();`,
    workspace,
    evidenceItems,
  );
  await host.session.refresh();
  await loaded(host.session);
  await openEvidenceConversation();
}

/** Opens the evidence conversation from its card in the sidebar, as the user would. */
async function openEvidenceConversation(): Promise<void> {
  await host.session.waitFor(
    `const card = [...document.querySelectorAll('[aria-label="Conversations"] *')].find((element) => element.childElementCount === 0 && element.textContent === 'Lab results review');
    card?.setAttribute('data-e2e-card', '1');
    return card;`,
    15_000,
  );
  await clickElement(host.session, windowId, '[data-e2e-card="1"]');
  await host.session.waitFor(`return document.querySelector('[data-thread-item="turn-evidence-cbc"]')`, 15_000);
  await pause(600);
}

async function compareInWindow(): Promise<string> {
  // Ctrl-click the first message, then the select control beside the label's picture.
  const firstCard = '[data-thread-item="turn-evidence-cbc"] article';
  const target = await centreOf(firstCard);
  xdotool('mousemove', '--sync', String(target.x), String(target.y));
  xdotool('keydown', 'ctrl');
  xdotool('click', '1');
  xdotool('keyup', 'ctrl');
  await host.session.waitFor(`return document.querySelectorAll('[data-thread-item][data-selected="true"]').length === 2`, 5_000);
  await host.session.execute(`document.querySelector('[data-thread-item*="turn-evidence-label"] .evidence-select').scrollIntoView({ block: 'center' });`);
  await pause(200);
  await clickElement(host.session, windowId, '[data-thread-item*="turn-evidence-label"] .evidence-select');
  await host.session.waitFor(`return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Compare 2 sources')`, 5_000);
  await clickElement(host.session, windowId, '.evidence-compare__open');
  await host.session.waitFor(`return document.querySelector('[role="region"][aria-label="Evidence comparison"]')`, 5_000);
  await pause(400);
  return host.session.execute<string>(`return document.querySelector('.evidence-bar__digest').textContent`);
}

beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  host = await openHostWindow();
  await loaded(host.session);
  await host.session.waitFor(`return document.querySelector(${JSON.stringify(COMPOSER)})`, 15_000);
  windowId = hostWindowId(host.pid());
});

afterAll(async () => {
  await host?.close();
});

describe('the composer’s persona carousel in the window', () => {
  test('turns with the real wheel and settles on a slot, scrubs with a real drag, and Return uses the persona in front', async () => {
    await clickElement(host.session, windowId, PERSONA_BUTTON);
    await host.session.waitFor(`return document.querySelector('section[data-conversation-scene-phase="engaged"]')`, 5_000);
    const start = await centredPersona();
    expect(start).toMatch(/^[^:]+: .+, using .+$/);
    screenshot('persona-carousel-window-light');

    const centre = await centreOf(CHOOSER);
    xdotool('mousemove', '--sync', String(centre.x), String(centre.y));
    xdotool('click', '--repeat', '4', '--delay', '30', '5');
    await expect.poll(centredPersona, poll).not.toBe(start);
    await expect.poll(onASlot, poll).toBe(true);
    const afterWheel = await centredPersona();

    // A drag to the right brings earlier personas to the front.
    xdotool('mousedown', '1');
    for (const dx of [12, 60, 120, 200]) {
      xdotool('mousemove', '--sync', String(centre.x + dx), String(centre.y));
      await pause(16);
    }
    xdotool('mouseup', '1');
    await expect.poll(centredPersona, poll).not.toBe(afterWheel);
    await expect.poll(onASlot, poll).toBe(true);
    const chosen = await centredPersona();

    pressKeys(windowId, 'Return');
    await host.session.waitFor(`return !document.querySelector(${JSON.stringify(CHOOSER)})`, 5_000);
    const [name, rest] = chosen.split(': ');
    const label = await host.session.execute<string>(`return document.querySelector(${JSON.stringify(PERSONA_BUTTON)}).getAttribute('aria-label')`);
    expect(label).toBe(`Persona: ${name}, using ${rest!.split(', using ')[1]}`);
  });
});

describe('the evidence comparison in the window', () => {
  test('compares the sources of two selected turns, in the light and in the dark', async () => {
    await seedEvidenceConversation();
    expect(await compareInWindow()).toBe('Agreement: all extractions ready · Differences: 2 media type(s) · Missing: 0 without locators');
    screenshot('evidence-comparison-window-light');
    pressKeys(windowId, 'Escape');
    await host.session.waitFor(`return !document.querySelector('[role="region"][aria-label="Evidence comparison"]')`, 5_000);

    await host.session.execute('localStorage.setItem("pocketparley:theme", "dark")');
    await host.session.refresh();
    await loaded(host.session);
    await openEvidenceConversation();
    expect(await compareInWindow()).toContain('all extractions ready');
    screenshot('evidence-comparison-window-dark');
    pressKeys(windowId, 'Escape');
    await clickElement(host.session, windowId, PERSONA_BUTTON);
    await host.session.waitFor(`return document.querySelector('section[data-conversation-scene-phase="engaged"]')`, 5_000);
    screenshot('persona-carousel-window-dark');
    pressKeys(windowId, 'Escape');
  });
});
