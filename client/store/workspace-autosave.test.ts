import { describe, expect, it } from 'vitest';
import { createBoardStore } from '../boards/board-store.ts';
import type { Timers } from '../boards/save-scheduler.ts';
import { startWorkspaceState } from '../boards/startup.ts';
import { memoryStore } from '../frame/preferences.ts';
import { createIndexedDbDatabase } from './indexeddb.browser.ts';
import { connectWorkspaceAutosave } from './workspace-autosave.ts';
import { NOW, item, policiesForTest } from './test-support.ts';

function manualTimers() {
  let now = 0;
  let next = 0;
  const pending = new Map<number, { at: number; run: () => void }>();
  const timers: Timers = {
    setTimeout: (run, ms) => {
      next += 1;
      pending.set(next, { at: now + ms, run });
      return next;
    },
    clearTimeout: (handle) => void pending.delete(handle as number),
  };
  async function advance(ms: number) {
    now += ms;
    for (const [handle, entry] of [...pending].sort((a, b) => a[1].at - b[1].at)) {
      if (entry.at > now) continue;
      pending.delete(handle);
      entry.run();
    }
    for (let i = 0; i < 10; i += 1) await Promise.resolve();
  }
  return { timers, advance };
}

function setUp(policy: 'memory-incognito' | 'indexeddb-development') {
  const clock = manualTimers();
  const stores = policiesForTest(createIndexedDbDatabase());
  const board = createBoardStore(startWorkspaceState(null, memoryStore(), NOW), {
    now: () => NOW,
    reducedMotion: () => true,
    preferences: memoryStore(),
    timers: clock.timers,
  });
  let leave: () => void = () => undefined;
  const connection = connectWorkspaceAutosave(board, {
    policies: stores.policies,
    policy,
    timers: clock.timers,
    whenPageLeaves: (flush) => {
      leave = flush;
      return () => undefined;
    },
  });
  return { ...stores, ...clock, board, connection, leave: () => leave() };
}

const queuedTurn = item('turn-local-1-0', 'ws-pocketparley', { turnId: 'turn-local-1-0', lifecycle: 'queued', sequence: 1, content: 'hello' });
const lifecycleOf = (items: readonly { id: string; lifecycle?: string }[], id: string) => items.find((i) => i.id === id)?.lifecycle;

describe('the main window’s autosave over the store', () => {
  it('saves 700 ms after the last change; queued turns are written "sending" and become "stored"', async () => {
    const { board, profileMemory, advance } = setUp('memory-incognito');
    board.setItems([...board.getSnapshot().items, queuedTurn]);
    await advance(400);
    board.setGroupingMode('feeling');
    await advance(699);
    expect(await profileMemory.loadSnapshot()).toBeNull();
    await advance(1);
    const saved = await profileMemory.loadSnapshot();
    expect(saved).toMatchObject({ groupingMode: 'feeling', version: 1 });
    expect(lifecycleOf(saved!.items, queuedTurn.id)).toBe('sending');
    expect(lifecycleOf(board.getSnapshot().items, queuedTurn.id)).toBe('stored');
  });

  it('a failed save marks the turns "failed", reports "error" and keeps the board; the next change tries again', async () => {
    const { board, policies, persistent, advance } = setUp('indexeddb-development');
    board.setItems([...board.getSnapshot().items, queuedTurn]);
    await advance(700);
    expect(lifecycleOf(board.getSnapshot().items, queuedTurn.id)).toBe('failed');
    expect(policies.readSaveStatus('indexeddb-development')).toBe('error');
    expect(board.getSnapshot().items.some((i) => i.id === queuedTurn.id)).toBe(true);
    const attempts = persistent.log.lines.length;
    board.setGroupingMode('date');
    await advance(700);
    expect(persistent.log.lines.length).toBeGreaterThan(attempts);
  });

  it('leaving the page writes a pending save at once, without marking turns', async () => {
    const { board, profileMemory, leave, advance } = setUp('memory-incognito');
    board.setItems([...board.getSnapshot().items, queuedTurn]);
    leave();
    await advance(0);
    const saved = await profileMemory.loadSnapshot();
    expect(lifecycleOf(saved!.items, queuedTurn.id)).toBe('queued');
    await advance(700);
    expect((await profileMemory.loadSnapshot())?.version).toBe(1);
  });

  it('a snapshot from elsewhere replaces the board, keeps its temporary items and is not saved back', async () => {
    const { board, profileMemory, policies, advance } = setUp('memory-incognito');
    const temporary = item('t1', 'chat-incognito');
    board.setItems([temporary]);
    await advance(700);
    const version = (await profileMemory.loadSnapshot())?.version;
    await policies.appendItemToSnapshot('memory-incognito', item('s1', 'ws-support'), { id: 'ws-support', name: 'Support', description: 'Submissions from support links', color: '#64748b' });
    expect(board.getSnapshot().items.map((i) => i.id).sort()).toEqual(['s1', 't1']);
    await advance(5000);
    expect((await profileMemory.loadSnapshot())?.version).toBe((version ?? 0) + 1);
  });

  it('teardown writes what is pending', async () => {
    const { board, profileMemory, connection } = setUp('memory-incognito');
    board.setGroupingMode('type');
    await connection.dispose();
    expect((await profileMemory.loadSnapshot())?.groupingMode).toBe('type');
  });
});
