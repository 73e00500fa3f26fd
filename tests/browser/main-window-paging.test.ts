// The paged switch between conversations in real Chromium against the built client, in the column
// layout where a new conversation arrives by paging: during the move both the conversation left
// behind and the new one are on screen, sliding together, and at the end only the new one is.
// Frames are sampled in the page, one per display frame; a screenshot is kept for review.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { startEmbeddedServer } from '../support/embedded-server.ts';
import { repoRoot } from '../support/paths.ts';
import { browserPerFile } from './store.test-support.ts';

const pages = browserPerFile(startEmbeddedServer);
const screens = join(repoRoot, 'build', 'screens', 'motion');
beforeAll(() => void mkdirSync(screens, { recursive: true }));

interface Frame {
  t: number;
  ghost: { top: number; bottom: number; name: string | null } | null;
  live: { top: number; bottom: number; name: string | null };
  owner: string;
}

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

async function sample(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { frames_: Frame[] };
    w.frames_ = [];
    const read = (frame: Element | null) => {
      const box = frame!.getBoundingClientRect();
      return { top: box.top, bottom: box.bottom, name: frame!.querySelector('.title-row__name')?.textContent ?? null };
    };
    const tick = () => {
      const ghost = document.querySelector('[data-paged-switch-ghost] .conversation-frame');
      const live = document.querySelector('.main-window__frame-fade:not([data-paged-switch-ghost]) .conversation-frame');
      w.frames_.push({
        t: performance.now(),
        ghost: ghost ? read(ghost) : null,
        live: read(live),
        owner: live?.querySelector<HTMLElement>('[data-conversation-scene-owner]')?.dataset.conversationSceneOwner ?? '',
      });
      if (w.frames_.length < 240) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}

describe('the paged switch', () => {
  it.each(['light', 'dark'] as const)('moves the old conversation out as the new one comes in (%s)', async (scheme) => {
    const page = await open(scheme);
    const before = await page.locator('.title-row__name').textContent();
    await sample(page);
    await page.getByRole('button', { name: 'New conversation' }).first().click();
    // The creation settles first; the switch runs after it.
    await page.locator('[data-paged-switch-ghost]').waitFor();
    await page.locator('[data-paged-switch-ghost]').waitFor({ state: 'detached' });
    await page.waitForTimeout(300);
    const frames = await page.evaluate(() => (window as unknown as { frames_: Frame[] }).frames_);
    const moving = frames.filter((frame) => frame.ghost !== null);
    const after = frames.at(-1)!;
    expect(after.live.name).not.toBe(before);

    // Both conversations are on screen together, the old one in the copy, the new one live.
    const height = 800;
    const together = moving.filter((frame) => frame.ghost!.bottom > 0 && frame.ghost!.top < height && frame.live.bottom > 0 && frame.live.top < height);
    expect(together.length).toBeGreaterThan(3);
    expect(together.every((frame) => frame.ghost!.name === before && frame.live.name === after.live.name)).toBe(true);
    // The new conversation is above the old one in the stack: both slide down, in step, a page apart.
    const steps = moving.slice(1).map((frame, i) => [frame.ghost!.top - moving[i]!.ghost!.top, frame.live.top - moving[i]!.live.top]);
    expect(steps.every(([ghost, live]) => ghost! >= -0.5 && live! >= -0.5)).toBe(true);
    for (const frame of moving) expect(Math.round(frame.ghost!.top - frame.live.top)).toBe(920);
    // 0.38 + 0.1 s for one place, with the scene owned by the switch meanwhile.
    const duration = moving.at(-1)!.t - moving[0]!.t;
    expect(duration).toBeGreaterThan(380);
    expect(duration).toBeLessThan(640);
    expect(moving.slice(1).every((frame) => frame.owner === 'workspace-transition')).toBe(true);

    // At the end only the new conversation is there, in its place, and it is at rest.
    expect(after.ghost).toBe(null);
    expect(after.live.top).toBe(10);
    expect(after.owner).toBe('rest');
    expect(await page.locator('.conversation-surface').count()).toBe(1);
    expect(page.errors).toEqual([]);
  });

  it('is drawn a third of the way through for review, light and dark', async () => {
    for (const scheme of ['light', 'dark'] as const) {
      const page = await open(scheme);
      await page.getByRole('button', { name: 'New conversation' }).first().click();
      await page.locator('[data-paged-switch-ghost]').waitFor();
      // Held still at one moment of the move, so the picture shows that moment and not a later one.
      await page.evaluate(() => {
        for (const animation of document.getAnimations()) {
          animation.pause();
          animation.currentTime = 120;
        }
      });
      await page.screenshot({ path: join(screens, `paged-switch-mid-${scheme}.png`) });
      expect(page.errors).toEqual([]);
      await page.close();
    }
  });
});
