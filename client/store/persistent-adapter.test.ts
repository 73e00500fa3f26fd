// The persistent adapter in an environment without IndexedDB (Node has none): the load falls back
// to memory, writes fail, and each operation treats the save status as the contract says. Also the
// order of the database calls around a live record the load could not read.
import { describe, expect, it } from 'vitest';
import { memoryStore } from '../frame/preferences.ts';
import { createIndexedDbDatabase } from './indexeddb.browser.ts';
import { LOAD_WARNING, QUARANTINE_ERROR, SAVE_ERROR, UNREADABLE_REASON, quarantineWarning, type PersistentStoreAdapter, type StoreDatabase } from './persistent-adapter.ts';
import type { Turn } from '../model/turn.ts';
import { LOAD_ATTEMPTS_KEY, type SaveStatus } from './snapshot.ts';
import { persistentOver } from './test-support.ts';

const unreachable = () => persistentOver(createIndexedDbDatabase());
const turn: Turn = { id: 't', workspaceId: 'w', authorId: 'a', authorRole: 'patient', parentTurnId: null, sequence: 1, lifecycle: 'queued', createdAt: '', blocks: [] };
const event = { id: 'e', workspaceId: 'w', actorId: 'a', action: 'message-retried', targetId: 't', timestamp: '' };

describe('the persistent adapter without a database', () => {
  it('loads from memory: a warning, status "memory", nothing cached, the counter raised once per page', async () => {
    const { adapter, log, attempts } = unreachable();
    expect(adapter.status.get()).toBe('initializing');
    expect(await adapter.loadSnapshot()).toBeNull();
    expect(await adapter.loadSnapshot()).toBeNull();
    expect(adapter.status.get()).toBe('memory');
    expect(log.lines.filter((l) => l.message === LOAD_WARNING)).toHaveLength(2);
    expect((log.lines[0]?.details[0] as Error).message).toBe('IndexedDB unavailable');
    expect(attempts.read(LOAD_ATTEMPTS_KEY)).toBe('1');
  });

  it('at three unconfirmed loads it tries the quarantine, logs its failure and clears the counter anyway', async () => {
    const attempts = memoryStore({ [LOAD_ATTEMPTS_KEY]: '3' });
    const { adapter, log } = persistentOver(createIndexedDbDatabase(), attempts);
    await adapter.loadSnapshot();
    expect(log.lines.map((l) => l.message)).toEqual([QUARANTINE_ERROR, LOAD_WARNING]);
    expect(attempts.read(LOAD_ATTEMPTS_KEY)).toBe('1');
  });

  it.each([['garbage', 'x'], ['negative', '-2'], ['zero', '0']])('a %s counter counts as 0', async (_label, raw) => {
    const attempts = memoryStore({ [LOAD_ATTEMPTS_KEY]: raw });
    const { adapter, log } = persistentOver(createIndexedDbDatabase(), attempts);
    await adapter.loadSnapshot();
    expect(log.lines.map((l) => l.message)).toEqual([LOAD_WARNING]);
    expect(attempts.read(LOAD_ATTEMPTS_KEY)).toBe('1');
  });

  it('a failed save reports ok false, status "error", keeps the record cached and the next save goes higher', async () => {
    const { adapter, log } = unreachable();
    const snapshot = { items: [], workspaces: [], activeWorkspaceId: 'incognito', groupingMode: 'status' };
    expect(await adapter.saveSnapshot(snapshot)).toEqual({ ok: false, version: 1 });
    expect(await adapter.saveSnapshot(snapshot)).toEqual({ ok: false, version: 2 });
    expect(adapter.status.get()).toBe('error');
    expect(adapter.cachedSnapshot()).toMatchObject({ version: 2, activeWorkspaceId: 'default' });
    expect(log.lines.map((l) => l.message)).toEqual([SAVE_ERROR, SAVE_ERROR]);
  });

  // "development" means untouched (it is set before each run); loadWorkspace loads the snapshot first,
  // and that load is what turns the status to "memory".
  const operations: [string, (a: PersistentStoreAdapter) => Promise<unknown>, SaveStatus][] = [
    ['readConversationUsage', (a) => a.readConversationUsage('w'), 'error'],
    ['appendTurn', (a) => a.appendTurn(turn), 'error'],
    ['updateTurn', (a) => a.updateTurn(turn), 'error'],
    ['updateTurnGeneration', (a) => a.updateTurnGeneration('t', { status: 'failed', startedAt: '' }), 'error'],
    ['listAuditEvents', (a) => a.listAuditEvents(), 'error'],
    ['updateParticipant', (a) => a.updateParticipant({ id: 'p', workspaceId: 'w', canonicalName: 'P', role: 'patient' }), 'error'],
    ['saveDraft', (a) => a.saveDraft('w', 'x'), 'error'],
    ['saveComposerDraft', (a) => a.saveComposerDraft('w', { text: 'x' }), 'error'],
    ['recordAuditEvent', (a) => a.recordAuditEvent(event), 'error'],
    ['loadWorkspace', (a) => a.loadWorkspace('w'), 'memory'],
    ['updateTurnLifecycle', (a) => a.updateTurnLifecycle('t', 'stored'), 'development'],
    ['storeToolRun', (a) => a.storeToolRun({ id: 'r', workspaceId: 'w', toolId: 'x', status: 'running', purpose: '', sanitizedArguments: {}, argumentHash: 'h' }), 'development'],
    ['saveSkill', (a) => a.saveSkill({ id: 's', createdAt: '' }), 'development'],
    ['listSkills', (a) => a.listSkills(), 'development'],
    ['saveLibraryEntry', (a) => a.saveLibraryEntry({ id: 'n', savedAt: '' }), 'development'],
    ['listLibraryEntries', (a) => a.listLibraryEntries(), 'development'],
  ];

  it.each(operations)('%s passes the database error on; the status is then %s', async (_name, run, status) => {
    const { adapter } = unreachable();
    adapter.status.set('development');
    await expect(run(adapter)).rejects.toThrow('IndexedDB unavailable');
    expect(adapter.status.get()).toBe(status);
  });

  it('loadComposerDraft swallows the failure and returns the default draft; a saved draft is served from its cache', async () => {
    const { adapter } = unreachable();
    expect(await adapter.loadComposerDraft('W')).toMatchObject({ text: '', composerOccurrenceId: 'occ-W-1' });
    await expect(adapter.saveComposerDraft('W', { text: 'kept in memory' })).rejects.toThrow();
    expect(await adapter.loadDraft('W')).toBe('kept in memory');
    expect(adapter.status.get()).toBe('error');
  });
});

describe('a live record the load could not read', () => {
  /**
   * A fake database, named as one: its reads of the live board fail and its first look for a
   * record to set aside fails too, as a database that will not open does at start; afterwards it
   * finds a record and sets it aside. It counts what the adapter asks of it.
   */
  function failingAtStart() {
    const asked = { setAside: 0, puts: [] as unknown[] };
    const database: StoreDatabase = {
      get: () => Promise.reject(new Error('IndexedDB unavailable')),
      getAll: () => Promise.resolve([]),
      put: async (_store, value) => void asked.puts.push(value),
      quarantineLive: () => Promise.resolve(false),
      restoreNewestQuarantine: () => Promise.resolve(null),
      setAsideLive: async () => {
        asked.setAside += 1;
        if (asked.setAside === 1) throw new Error('IndexedDB unavailable');
        await new Promise((resolve) => setTimeout(resolve, 5));
        return 'set-aside';
      },
    };
    return { database, asked };
  }

  it('saves that overlap look for it once, and only the first look sets it aside before both are written', async () => {
    const { database, asked } = failingAtStart();
    const { adapter, log } = persistentOver(database);
    expect(await adapter.loadSnapshot()).toBeNull();
    expect(adapter.status.get()).toBe('memory');
    const snapshot = { items: [], workspaces: [], activeWorkspaceId: 'ws-default', groupingMode: 'status' };
    const saved = await Promise.all([adapter.saveSnapshot(snapshot), adapter.saveSnapshot(snapshot)]);
    expect(saved).toEqual([{ ok: true, version: 1 }, { ok: true, version: 2 }]);
    expect(asked.setAside).toBe(2);
    expect(asked.puts).toHaveLength(2);
    expect(adapter.status.get()).toBe('unreadable');
    expect(log.lines.map((l) => l.message)).toEqual([
      LOAD_WARNING,
      quarantineWarning('quarantine-2026-08-14T09:00:00.000Z', UNREADABLE_REASON),
    ]);
  });
});
