import { describe, expect, it } from 'vitest';
import { createFrameBatch } from './frame-batch.ts';
import { createManualFrames } from './harness.test-support.ts';
import { createStreamingTextStore } from './streaming-store.ts';

describe('the frame batch', () => {
  it('hands news over at once while nothing holds it', () => {
    const frames = createManualFrames();
    const batch = createFrameBatch(frames);
    const heard: string[] = [];
    batch.deliver(() => heard.push('board'));
    expect(heard).toEqual(['board']);
    expect(frames.pending()).toBe(0);
  });

  it('while held, runs the frame callbacks and every store news in one page frame, the news the callbacks make included', () => {
    const frames = createManualFrames();
    const batch = createFrameBatch(frames);
    const text = createStreamingTextStore(batch.deliver);
    const heard: string[] = [];
    text.subscribe('t1', () => heard.push(`text ${text.get('t1')?.content}`));
    const release = batch.hold();

    const board = () => heard.push('board');
    batch.deliver(board);
    batch.deliver(board);
    batch.deliver(() => heard.push('controller'));
    batch.request(() => text.set({ turnId: 't1', content: 'Hello', blocks: [] }));
    const cancelled = batch.request(() => heard.push('cancelled'));
    batch.cancel(cancelled);
    expect(heard).toEqual([]);
    expect(frames.requested).toBe(1);

    frames.flush();
    // The same notify twice is one news; the text set inside the frame goes out in that frame.
    expect(heard).toEqual(['board', 'controller', 'text Hello']);
    expect(frames.pending()).toBe(0);
    release();
  });

  it('after the release, news still waiting is not overtaken by news that comes later', () => {
    const frames = createManualFrames();
    const batch = createFrameBatch(frames);
    const heard: string[] = [];
    const release = batch.hold();
    batch.deliver(() => heard.push('final render'));
    release();
    release();
    batch.deliver(() => heard.push('controller'));
    expect(heard).toEqual([]);
    frames.flush();
    expect(heard).toEqual(['final render', 'controller']);
    batch.deliver(() => heard.push('later'));
    expect(heard).toEqual(['final render', 'controller', 'later']);
  });
});
