import { describe, expect, it } from 'vitest';
import { modulePagePerFile } from '../../../tests/support/module-page.ts';
import type * as Frames from './frames.browser.ts';
import type * as Segmenter from './segmenter.browser.ts';
import type * as PartialRender from './partial-render.ts';

interface Modules {
  frames: typeof Frames;
  segmenter: typeof Segmenter;
  render: typeof PartialRender;
}

const modulePage = modulePagePerFile({
    frames: '/client/conversation/reply/frames.browser.ts',
    segmenter: '/client/conversation/reply/segmenter.browser.ts',
    render: '/client/conversation/reply/partial-render.ts',
  });

describe('the partial render adapters in a real page', () => {
  it('a burst of deltas is drawn once on the next display frame, held back at the last word', async () => {
    const drawn = await modulePage().evaluate(async () => {
      const m = (window as unknown as { __modules: Modules }).__modules;
      const segmenter = m.segmenter.createWordSegmenter();
      const out: string[] = [];
      const renderer = m.render.createPartialRenderer({ frames: m.frames.createAnimationFrames(), segmenter, render: (visible) => out.push(visible) });
      let text = '';
      for (const piece of ['Schlaf ', 'war ', 'unruh', 'ig, ', 'Träu', 'me']) renderer.push((text += piece));
      const beforeFrame = out.length;
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return { segmenter: segmenter !== null, beforeFrame, out };
    });
    expect(drawn).toEqual({ segmenter: true, beforeFrame: 0, out: ['Schlaf war unruhig, '] });
  });

  it('a cancelled frame is never drawn', async () => {
    const ran = await modulePage().evaluate(async () => {
      const m = (window as unknown as { __modules: Modules }).__modules;
      const frames = m.frames.createAnimationFrames();
      let count = 0;
      frames.cancel(frames.request(() => (count += 1)));
      frames.request(() => (count += 10));
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      return count;
    });
    expect(ran).toBe(10);
  });
});
