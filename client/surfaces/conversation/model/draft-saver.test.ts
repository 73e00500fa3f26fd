import { describe, expect, it } from 'vitest';
import { createDraftSaver, type ComposerDraftState, type DraftTimers } from './draft-saver.ts';

function manualTimers() {
  let now = 0;
  const pending = new Map<number, { at: number; run: () => void }>();
  let next = 1;
  const timers: DraftTimers = {
    setTimeout(run, ms) {
      const id = next++;
      pending.set(id, { at: now + ms, run });
      return id;
    },
    clearTimeout: (id) => void pending.delete(id as number),
  };
  const advance = (ms: number) => {
    now += ms;
    for (const [id, timer] of [...pending].sort((a, b) => a[1].at - b[1].at)) {
      if (timer.at > now) continue;
      pending.delete(id);
      timer.run();
    }
  };
  return { timers, advance };
}

function setup(stored: Record<string, ComposerDraftState | Error> = {}) {
  const clock = manualTimers();
  const saves: [string, ComposerDraftState][] = [];
  const released: string[] = [];
  const saver = createDraftSaver({
    load: async (id) => {
      const value = stored[id];
      if (value instanceof Error) throw value;
      return value ?? { text: '', modelId: 'gemini_eu', attachments: [] };
    },
    save: async (id, draft) => void saves.push([id, draft]),
    fallback: () => ({ text: '', modelId: 'gemini_eu', attachments: [] }),
    timers: clock.timers,
    releaseUrl: (url) => void released.push(url),
  });
  return { saver, saves, released, advance: clock.advance };
}

const attachment = (id: string, url: string) => ({ id, type: 'image' as const, url, name: id, detail: '', origin: 'local' as const });

describe('the composer draft saver', () => {
  it('loads once, and a failed load counts as loaded with an empty draft', async () => {
    const { saver } = setup({ a: { text: 'kept', modelId: 'seek_eu', attachments: [] }, b: new Error('unreadable') });
    expect(saver.isLoaded('a')).toBe(false);
    const first = saver.ensure('a');
    expect(saver.ensure('a')).toBe(first);
    expect((await first).text).toBe('kept');
    expect(await saver.ensure('b')).toEqual({ text: '', modelId: 'gemini_eu', attachments: [] });
    expect(saver.isLoaded('b')).toBe(true);
  });

  it('saves 240 ms after the last change, once', async () => {
    const { saver, saves, advance } = setup();
    await saver.ensure('a');
    saver.change('a', { text: 'h' });
    advance(200);
    saver.change('a', { text: 'he' });
    advance(239);
    expect(saves).toEqual([]);
    advance(1);
    expect(saves).toEqual([['a', { text: 'he', modelId: 'gemini_eu', attachments: [] }]]);
    advance(1000);
    expect(saves).toHaveLength(1);
  });

  it('saves at once when the conversation is left or the page goes away, and not again later', async () => {
    const { saver, saves, advance } = setup();
    await saver.ensure('a');
    await saver.ensure('b');
    saver.change('a', { text: 'left' });
    saver.flush('a');
    saver.change('b', { modelId: 'seek_eu' });
    saver.flushAll();
    advance(1000);
    expect(saves.map(([id, draft]) => [id, draft.text, draft.modelId])).toEqual([
      ['a', 'left', 'gemini_eu'],
      ['b', '', 'seek_eu'],
    ]);
  });

  it('releases a replaced picture address only when no draft refers to it any more', async () => {
    const { saver, released } = setup();
    await saver.ensure('a');
    await saver.ensure('b');
    saver.change('a', { attachments: [attachment('x', 'blob:x'), attachment('y', 'blob:y')] });
    saver.change('b', { attachments: [attachment('y', 'blob:y')] });
    saver.change('a', { attachments: [] });
    expect(released).toEqual(['blob:x']);
  });
});
