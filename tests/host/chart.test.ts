// The conversation chart in the real window: a reply relayed by the real chat service is stored
// with the usage its upstream reported, and Control+I pressed through X opens the chart over the
// conversation frame with that reply's tokens, connection and audit event; Escape closes it and the
// composer has the focus again. Screenshots in both schemes under build/screens/chart.
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { closeConversationWindow, COMPOSER, openConversationWindow, type ConversationWindow } from './conversation-window.ts';
import { clickElement, pressKeys, xdotool } from './desktop.ts';
import type { HostWindow } from './host-session.ts';

let opened: ConversationWindow | undefined;
let host: HostWindow;
let windowId: string;

const CHART = '[role="dialog"][aria-labelledby]';
const poll = { timeout: 15_000, interval: 100 };
const screens = join(repoRoot, 'build', 'screens', 'chart');

beforeAll(async () => {
  mkdirSync(screens, { recursive: true });
  opened = await openConversationWindow();
  ({ host, windowId } = opened);
});

afterAll(() => closeConversationWindow(opened));

const tileText = (title: string) =>
  host.session.execute<string>(`return document.querySelector(${JSON.stringify(`${CHART} [role="group"][aria-label="${title}"]`)})?.textContent ?? '';`);
const chartOpen = () => host.session.execute<boolean>(`return !!document.querySelector(${JSON.stringify(CHART)});`);

async function screenshot(name: string): Promise<void> {
  // The sheet's entrance and the tiles' arrival have run their course.
  await new Promise((resolve) => setTimeout(resolve, 900));
  execFileSync('import', ['-window', 'root', join(screens, `${name}.png`)]);
}

describe('the conversation chart in the real window', () => {
  test('Control+I shows the stored reply’s usage, connection and audit event; Escape closes it and the composer has the focus again', async () => {
    await clickElement(host.session, windowId, COMPOSER);
    xdotool('type', '--delay', '4', 'How did she sleep?');
    pressKeys(windowId, 'Return');
    await expect.poll(() => host.session.execute<boolean>('return !!document.querySelector(\'button[aria-label="Send message"]\');'), poll).toBe(true);

    await clickElement(host.session, windowId, COMPOSER);
    pressKeys(windowId, 'ctrl+i');
    await expect.poll(chartOpen, poll).toBe(true);
    // Read from the reply's stored record: the upstream reported 40 tokens in and one out per piece.
    await expect.poll(() => tileText('Token usage'), poll).toMatch(/^Tokens40 in · 3 out/);
    expect(await tileText('What has been sent, and to whom')).toMatch(/^Recorded AI connections1 call.+via .+ · on /);
    expect(await tileText('Records')).toMatch(/^Records1assistant turn servedtoday at \d\d:\d\d$/);
    expect(await tileText('Reported usage cost and model estimates')).toContain('Per model');
    await screenshot('window-light');

    pressKeys(windowId, 'Escape');
    await expect.poll(chartOpen, poll).toBe(false);
    expect(await host.session.execute<boolean>(`return document.activeElement?.matches(${JSON.stringify(COMPOSER)}) === true;`)).toBe(true);

    // The theme control cycles system, light, dark: two presses from the system scheme.
    const theme = 'button[aria-label^="Theme:"]';
    await clickElement(host.session, windowId, theme);
    await clickElement(host.session, windowId, theme);
    await expect.poll(() => host.session.execute<string | null>('return document.documentElement.getAttribute("data-theme");'), poll).toBe('dark');
    await clickElement(host.session, windowId, COMPOSER);
    pressKeys(windowId, 'ctrl+i');
    await expect.poll(chartOpen, poll).toBe(true);
    await screenshot('window-dark');
    pressKeys(windowId, 'Escape');
    await expect.poll(chartOpen, poll).toBe(false);
  });
});
