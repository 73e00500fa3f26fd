import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { TurnLifecycle } from '../model/turn.ts';
import type { VerevuruzItem } from '../model/workspace.ts';
import type { SaveReason } from './save-scheduler.ts';
import { createAutosave, createSaveScheduler, markTurnsSending, settleTurns } from './save-scheduler.ts';
import { card } from './fixtures.test-support.ts';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

const turn = (id: string, lifecycle: TurnLifecycle | undefined, fields: Partial<VerevuruzItem> = {}): VerevuruzItem =>
  card(id, 'chat-1', { turnId: id, lifecycle, ...fields });

describe('the save scheduler', () => {
  it('saves 700 ms after the last of several changes, once', () => {
    const saves: SaveReason[] = [];
    const scheduler = createSaveScheduler((reason) => void saves.push(reason));
    scheduler.schedule();
    vi.advanceTimersByTime(500);
    scheduler.schedule();
    vi.advanceTimersByTime(699);
    expect(saves).toEqual([]);
    expect(scheduler.isPending()).toBe(true);
    vi.advanceTimersByTime(1);
    expect(saves).toEqual(['timer']);
    expect(scheduler.isPending()).toBe(false);
    vi.advanceTimersByTime(5000);
    expect(saves).toEqual(['timer']);
  });

  it('a flush writes a pending save at once and only when one is pending', () => {
    const saves: SaveReason[] = [];
    const scheduler = createSaveScheduler((reason) => void saves.push(reason));
    scheduler.flush();
    expect(saves).toEqual([]);
    scheduler.schedule();
    scheduler.flush();
    expect(saves).toEqual(['flush']);
    vi.advanceTimersByTime(1000);
    expect(saves).toEqual(['flush']);
  });

  it('a cancelled save never runs', () => {
    const save = vi.fn();
    const scheduler = createSaveScheduler(save);
    scheduler.schedule();
    scheduler.cancel();
    vi.advanceTimersByTime(1000);
    expect(save).not.toHaveBeenCalled();
  });
});

describe('turn lifecycles around a save', () => {
  it('marks queued and sending turns sending and leaves the rest', () => {
    const items = [turn('q', 'queued'), turn('s', 'sending'), turn('ok', 'stored'), turn('c', 'cancelled'), { ...turn('note', 'queued'), turnId: undefined }];
    const { items: marked, itemIds } = markTurnsSending(items);
    expect(itemIds).toEqual(['q', 's']);
    expect(marked.map((entry) => entry.lifecycle)).toEqual(['sending', 'sending', 'stored', 'cancelled', 'queued']);
  });

  it.each([
    { ok: true, expected: ['stored', 'cancelled', 'stored'] },
    { ok: false, expected: ['failed', 'cancelled', 'stored'] },
  ])('after a save with ok $ok, turns cancelled meanwhile keep their state', ({ ok, expected }) => {
    const items = [turn('a', 'sending'), turn('b', 'cancelled'), turn('c', 'stored')];
    const { items: settled, settled: changed } = settleTurns(items, ['a', 'b'], ok);
    expect(settled.map((entry) => entry.lifecycle)).toEqual(expected);
    expect(changed).toEqual([{ workspaceId: 'chat-1', turnId: 'a', lifecycle: ok ? 'stored' : 'failed' }]);
  });
});

describe('the autosave', () => {
  function setup(persistResult: () => Promise<{ ok: boolean }>) {
    let items: VerevuruzItem[] = [turn('a', 'queued'), turn('b', 'stored')];
    const persisted: string[][] = [];
    const lifecycleWrites: [string, TurnLifecycle][] = [];
    const autosave = createAutosave({
      getItems: () => items,
      setItems: (next) => void (items = next),
      snapshot: () => ({ items }),
      persist: (state) => {
        persisted.push(state.items.map((entry) => `${entry.id}:${entry.lifecycle}`));
        return persistResult();
      },
      updateTurnLifecycle: async (_workspaceId, turnId, lifecycle) => void lifecycleWrites.push([turnId, lifecycle]),
    });
    return { autosave, persisted, lifecycleWrites, items: () => items, setItems: (next: VerevuruzItem[]) => void (items = next) };
  }

  it('saves the turns as sending, then stores them on the board and in the store', async () => {
    const { autosave, persisted, lifecycleWrites, items } = setup(async () => ({ ok: true }));
    autosave.schedule();
    vi.advanceTimersByTime(700);
    await autosave.idle();
    expect(persisted).toEqual([['a:sending', 'b:stored']]);
    expect(items().map((entry) => entry.lifecycle)).toEqual(['stored', 'stored']);
    expect(lifecycleWrites).toEqual([['a', 'stored']]);
  });

  it('a failed or throwing save marks the turns failed', async () => {
    for (const result of [async () => ({ ok: false }), () => Promise.reject(new Error('quota'))]) {
      const { autosave, items, lifecycleWrites } = setup(result);
      autosave.schedule();
      vi.advanceTimersByTime(700);
      await autosave.idle();
      expect(items()[0]?.lifecycle).toBe('failed');
      expect(lifecycleWrites).toEqual([['a', 'failed']]);
    }
  });

  it('a turn cancelled while the save is in flight stays cancelled', async () => {
    let release: (value: { ok: boolean }) => void = () => undefined;
    const { autosave, items, setItems, lifecycleWrites } = setup(() => new Promise((resolve) => (release = resolve)));
    autosave.schedule();
    await vi.advanceTimersByTimeAsync(700);
    expect(items()[0]?.lifecycle).toBe('sending');
    setItems(items().map((entry) => (entry.id === 'a' ? { ...entry, lifecycle: 'cancelled' } : entry)));
    release({ ok: true });
    await autosave.idle();
    expect(items()[0]?.lifecycle).toBe('cancelled');
    expect(lifecycleWrites).toEqual([]);
  });

  it('a save that throws does not stop the saves after it', async () => {
    let items: VerevuruzItem[] = [turn('a', 'queued')];
    let persisted = 0;
    let throwOnce = true;
    const autosave = createAutosave({
      getItems: () => items,
      setItems: (next) => void (items = next),
      snapshot: () => ({}),
      persist: async () => ({ ok: (persisted += 1) > 0 }),
      // Fault injection: a lifecycle write that throws instead of returning a rejected promise.
      updateTurnLifecycle: () => {
        if (!throwOnce) return Promise.resolve();
        throwOnce = false;
        throw new Error('no store for this workspace');
      },
    });
    autosave.schedule();
    vi.advanceTimersByTime(700);
    await autosave.idle();
    items = [...items, turn('b', 'queued')];
    autosave.schedule();
    vi.advanceTimersByTime(700);
    await autosave.idle();
    expect(persisted).toBe(2);
    expect(items.map((entry) => entry.lifecycle)).toEqual(['stored', 'stored']);
  });

  it('a flush saves without touching lifecycles', async () => {
    const { autosave, persisted, items } = setup(async () => ({ ok: true }));
    autosave.schedule();
    autosave.flush();
    await autosave.idle();
    expect(persisted).toEqual([['a:queued', 'b:stored']]);
    expect(items()[0]?.lifecycle).toBe('queued');
  });
});
