// The paged switch between conversations in real Chromium against the built client, in the column
// layout where a new conversation arrives by paging: during the move both the conversation left
// behind and the new one are on screen, sliding together, and at the end only the new one is.
// The move is read through its own Web Animations, seeked from inside the page at the moment it
// starts, so a loaded machine drawing few frames changes nothing; a screenshot is kept for review.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { watchPagedSwitch, type SwitchWatch } from '../support/motion-watch.ts';
import { repoRoot } from '../support/paths.ts';
import { browserPerFile } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);
const screens = join(repoRoot, 'build', 'screens', 'motion');
beforeAll(() => void mkdirSync(screens, { recursive: true }));

async function open(scheme: 'light' | 'dark'): Promise<Page & { errors: string[] }> {
  const page = (await pages.context.newPage()) as Page & { errors: string[] };
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.emulateMedia({ colorScheme: scheme });
  await page.goto(`${pages.server.origin}/?rail=column`);
  await page.getByRole('textbox', { name: 'Say something…' }).waitFor();
  return page;
}

const liveFrame = '.main-window__frame-fade:not([data-paged-switch-ghost]) .conversation-frame';

describe('the paged switch', () => {
  it.each(['light', 'dark'] as const)('moves the old conversation out as the new one comes in (%s)', async (scheme) => {
    const page = await open(scheme);
    const before = await page.locator('.title-row__name').textContent();
    await page.evaluate(watchPagedSwitch);
    await page.getByRole('button', { name: 'New conversation' }).first().click();
    // The creation settles first; the switch runs after it.
    await page.waitForFunction(() => (window as unknown as { __switchWatch: SwitchWatch }).__switchWatch.seen !== null);
    await page.locator('[data-paged-switch-ghost]').waitFor({ state: 'detached' });
    await page.locator('.conversation-surface[data-conversation-scene-owner="rest"]').waitFor();
    const watch = await page.evaluate(() => (window as unknown as { __switchWatch: SwitchWatch }).__switchWatch);
    expect(watch.error).toBe(null);
    const seen = watch.seen!;
    // The incoming move and the outgoing one end together; both are awaited, whichever is read first.
    const after = await page.locator(liveFrame).evaluate(async (frame) => {
      await Promise.allSettled(frame.closest('.main-window__frame-fade')!.getAnimations().map((a) => a.finished));
      return { top: frame.getBoundingClientRect().top, name: frame.querySelector('.title-row__name')?.textContent ?? null };
    });
    expect(after.name).not.toBe(before);
    expect([seen.ghostName, seen.liveName]).toEqual([before, after.name]);

    // One move each, both on one curve: 0.38 + 0.1 s for one place.
    expect(seen.ghost).toHaveLength(1);
    expect(seen.live).toEqual(seen.ghost);
    expect(seen.ghost[0]!.duration).toBe(480);
    // Seeked through the move: the new conversation is above the old one in the stack, so both
    // slide down, a page apart, each where its eased progress puts it.
    const pageStride = 920;
    for (const point of seen.points) {
      expect(Math.round(point.ghost.top - point.live.top)).toBe(pageStride);
      expect(Math.abs(point.live.top - (after.top - pageStride * (1 - point.progress)))).toBeLessThan(1);
    }
    const tops = seen.points.map((point) => point.live.top);
    expect(tops).toEqual([...tops].sort((a, b) => a - b));
    // Only the old one at the start, both on screen together in the middle, only the new one at the end.
    const height = 800;
    const onScreen = (frame: { top: number; bottom: number }) => frame.bottom > 0 && frame.top < height;
    const shown = seen.points.map((point) => [onScreen(point.ghost), onScreen(point.live)]);
    expect(shown.at(0)).toEqual([true, false]);
    expect(shown.filter(([ghost, live]) => ghost && live).length).toBeGreaterThan(1);
    expect(shown.at(-1)).toEqual([false, true]);
    // The scene is owned by the switch for as long as the old conversation is on its way out.
    expect(watch.owners.length).toBeGreaterThan(0);
    expect(watch.owners.every((owner) => owner === 'workspace-transition')).toBe(true);

    // At the end only the new conversation is there, in its place, and it is at rest.
    expect(after.top).toBe(10);
    expect(await page.locator('[data-paged-switch-ghost]').count()).toBe(0);
    expect(await page.locator('.conversation-surface').count()).toBe(1);
    expect(page.errors).toEqual([]);
  });

  it('on a busy page the old copy stays, and the switch owns the scene, until its move has run out', async () => {
    const page = await open('light');
    // The task that starts the switch is held for most of the move, so the move begins late, past
    // the point where the switch's own length has run out, while the old copy is still on its way.
    await page.evaluate(() => {
      const seen = { progress: 0, removedAt: -1, ownerAtEnd: '' };
      (window as unknown as { __late: typeof seen }).__late = seen;
      const observer = new MutationObserver(() => {
        const ghost = document.querySelector<HTMLElement>('[data-paged-switch-ghost]');
        if (!ghost) return;
        observer.disconnect();
        const until = performance.now() + 380;
        while (performance.now() < until) {
          // busy
        }
        const read = () => {
          if (!ghost.isConnected) {
            seen.removedAt = performance.now();
            return;
          }
          seen.ownerAtEnd = document.querySelector<HTMLElement>('.main-window__frame-fade:not([data-paged-switch-ghost]) [data-conversation-scene-owner]')?.dataset.conversationSceneOwner ?? '';
          const timing = ghost.getAnimations()[0]?.effect?.getComputedTiming();
          if (timing?.progress != null) seen.progress = Math.max(seen.progress, timing.progress);
          requestAnimationFrame(read);
        };
        requestAnimationFrame(read);
      });
      observer.observe(document.body, { subtree: true, childList: true });
    });
    await page.getByRole('button', { name: 'New conversation' }).first().click();
    await page.waitForFunction(() => (window as unknown as { __late: { removedAt: number } }).__late.removedAt >= 0);
    const late = await page.evaluate(() => (window as unknown as { __late: { progress: number; ownerAtEnd: string } }).__late);
    expect(late.progress).toBeGreaterThan(0.85);
    expect(late.ownerAtEnd).toBe('workspace-transition');
    await page.locator('.conversation-surface[data-conversation-scene-owner="rest"]').waitFor();
    expect(await page.locator('[data-paged-switch-ghost]').count()).toBe(0);
    expect(page.errors).toEqual([]);
  });

  it('is drawn a third of the way through for review, light and dark', async () => {
    for (const scheme of ['light', 'dark'] as const) {
      const page = await open(scheme);
      // Held still at one moment of the move in the task that starts it, so the picture shows that
      // moment and not a later one.
      await page.evaluate(() => {
        const observer = new MutationObserver(() => {
          if (!document.querySelector('[data-paged-switch-ghost]')) return;
          observer.disconnect();
          for (const animation of document.getAnimations()) {
            animation.pause();
            animation.currentTime = 120;
          }
          (window as unknown as { __held: boolean }).__held = true;
        });
        observer.observe(document.body, { subtree: true, childList: true });
      });
      await page.getByRole('button', { name: 'New conversation' }).first().click();
      await page.waitForFunction(() => (window as unknown as { __held?: boolean }).__held === true);
      await page.screenshot({ path: join(screens, `paged-switch-mid-${scheme}.png`) });
      expect(page.errors).toEqual([]);
      await page.close();
    }
  });
});
