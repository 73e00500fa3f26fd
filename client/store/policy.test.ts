import { describe, expect, it } from 'vitest';
import { adapterKindFor } from './policy.ts';
import type { SaveStatus, WorkspaceSnapshot } from './snapshot.ts';
import { createIndexedDbDatabase } from './indexeddb.browser.ts';
import { item, policiesForTest as withDatabase, ws } from './test-support.ts';
import type { FixtureReconciler } from './policy.ts';

// Node has no IndexedDB, so the persistent adapter here is one whose database cannot be reached.
const policiesForTest = (reconcile?: FixtureReconciler) => withDatabase(createIndexedDbDatabase(), reconcile);

describe('choosing the adapter', () => {
  it.each([
    ['indexeddb-development', false, 'persistent'],
    ['indexeddb-development', true, 'ephemeral-memory'],
    ['memory-incognito', false, 'profile-memory'],
    ['memory-incognito', true, 'ephemeral-memory'],
  ] as const)('policy %s, temporary %s: %s', (policy, temporary, kind) => {
    expect(adapterKindFor(policy, temporary)).toBe(kind);
  });

  it.each(['cloud-sync', ''])('a policy without an adapter (%j) is a configuration error', (policy) => {
    expect(() => adapterKindFor(policy)).toThrow(`Store policy "${policy}" has no browser adapter.`);
    expect(() => adapterKindFor(policy, true)).toThrow('has no browser adapter.');
  });

  it('sends a temporary workspace to the temporary memory adapter, by id or by its ephemeral mark', () => {
    const { policies, persistent, profileMemory, temporaryMemory } = policiesForTest();
    const list = [ws('chat-x', { ephemeral: true }), ws('chat-y')];
    expect(policies.storeFor('indexeddb-development', 'chat-incognito', [])).toBe(temporaryMemory);
    expect(policies.storeFor('indexeddb-development', 'chat-x', list)).toBe(temporaryMemory);
    expect(policies.storeFor('indexeddb-development', 'chat-x', [ws('chat-x')])).toBe(persistent.adapter);
    expect(policies.storeFor('indexeddb-development', 'chat-y', list)).toBe(persistent.adapter);
    expect(policies.storeFor('memory-incognito', 'chat-y', list)).toBe(profileMemory);
    expect(policies.storeFor('memory-incognito', 'incognito-temp', list)).toBe(temporaryMemory);
    expect(profileMemory).not.toBe(temporaryMemory);
  });
});

describe('the save status as the client sees it', () => {
  it('is "memory" for the memory policy, reported once', () => {
    const { policies } = policiesForTest();
    const heard: SaveStatus[] = [];
    policies.subscribeSaveStatus('memory-incognito', (s) => heard.push(s))();
    expect(policies.readSaveStatus('memory-incognito')).toBe('memory');
    expect(heard).toEqual(['memory']);
  });

  it('is "memory" for a conversation a memory adapter serves, whatever the database does', () => {
    const { policies, persistent } = policiesForTest();
    persistent.adapter.status.set('development');
    expect(policies.readSaveStatusFor('indexeddb-development', 'chat-incognito', [])).toBe('memory');
    expect(policies.readSaveStatusFor('indexeddb-development', 'chat-a', [ws('chat-a', { ephemeral: true })])).toBe('memory');
    expect(policies.readSaveStatusFor('indexeddb-development', 'chat-a', [ws('chat-a')])).toBe('development');
    expect(policies.readSaveStatusFor('memory-incognito', 'chat-a', [])).toBe('memory');
  });

  it('follows the persistent adapter otherwise, from "initializing"', async () => {
    const { policies } = policiesForTest();
    const heard: SaveStatus[] = [];
    const stop = policies.subscribeSaveStatus('indexeddb-development', (s) => heard.push(s));
    await policies.openWorkspaceSnapshot('indexeddb-development');
    await policies.persistWorkspaceSnapshot('indexeddb-development', { items: [], workspaces: [], activeWorkspaceId: 'a', groupingMode: 'status' });
    stop();
    expect(heard).toEqual(['initializing', 'memory', 'error']);
  });
});

describe('snapshot operations over the memory policy', () => {
  const policy = 'memory-incognito';

  it('persist strips temporary conversations and remembers the stripped copy with its version', async () => {
    const { policies, profileMemory } = policiesForTest();
    const heard: WorkspaceSnapshot[] = [];
    policies.watchWorkspaceSnapshot(policy, (s) => heard.push(s));
    const result = await policies.persistWorkspaceSnapshot(policy, {
      items: [item('a', 'chat-incognito'), item('b', 'ws-default')],
      workspaces: [ws('chat-incognito', { ephemeral: true }), ws('ws-default')],
      activeWorkspaceId: 'chat-incognito',
      groupingMode: 'feeling',
    });
    expect(result).toEqual({ ok: true, version: 1 });
    const expected = { items: [item('b', 'ws-default')], workspaces: [ws('ws-default')], activeWorkspaceId: 'ws-default', groupingMode: 'feeling', version: 1 };
    expect(policies.cachedWorkspaceSnapshot(policy)).toEqual(expected);
    expect(await profileMemory.loadSnapshot()).toEqual(expected);
    expect(heard).toEqual([expected]);
  });

  it('opening with nothing stored gives none and saves nothing', async () => {
    const { policies, profileMemory } = policiesForTest();
    expect(await policies.openWorkspaceSnapshot(policy)).toBeNull();
    expect(await profileMemory.loadSnapshot()).toBeNull();
  });

  it('opening adds the library board and the fixtures and saves once; opening again changes nothing', async () => {
    const { policies, profileMemory } = policiesForTest((s) =>
      s.workspaces.some((w) => w.id === 'chat-mock-a')
        ? { items: s.items, workspaces: s.workspaces, changed: false }
        : { items: [...s.items, item('m1', 'chat-mock-a')], workspaces: [...s.workspaces, ws('chat-mock-a')], changed: true },
    );
    await profileMemory.saveSnapshot({ items: [], workspaces: [ws('ws-pocketparley')], activeWorkspaceId: 'ws-pocketparley', groupingMode: 'status' });
    const opened = await policies.openWorkspaceSnapshot(policy);
    expect(opened?.workspaces.map((w) => w.id)).toEqual(['ws-pocketparley', 'ws-default', 'chat-mock-a']);
    expect(opened?.workspaces[1]).toEqual({ id: 'ws-default', name: 'Library', color: '#64748b', kind: 'board' });
    expect(opened?.version).toBe(2);
    expect((await profileMemory.loadSnapshot())?.items.map((i) => i.id)).toEqual(['m1']);
    const again = await policies.openWorkspaceSnapshot(policy);
    expect(again?.version).toBe(2);
  });

  it('opening repairs a Library home that is not a board', async () => {
    const { policies, profileMemory } = policiesForTest();
    await profileMemory.saveSnapshot({ items: [], workspaces: [ws('ws-default', { name: '' })], activeWorkspaceId: 'ws-default', groupingMode: 'status' });
    expect((await policies.openWorkspaceSnapshot(policy))?.workspaces).toEqual([{ id: 'ws-default', name: 'Library', color: '#64748b', kind: 'board' }]);
  });

  it('appends an item from outside the main window, with the support fallback workspace', async () => {
    const { policies, profileMemory } = policiesForTest();
    const support = { id: 'ws-support', name: 'Support', description: 'Submissions from support links', color: '#64748b' };
    await expect(policies.appendItemToSnapshot(policy, item('s1', 'ws-support'), null)).rejects.toThrow('Local development store is not ready.');
    const first = await policies.appendItemToSnapshot(policy, item('s1', 'ws-support'), support);
    expect(first).toMatchObject({ activeWorkspaceId: 'ws-support', workspaces: [support], version: 1 });
    const second = await policies.appendItemToSnapshot(policy, item('s2', 'ws-support'), support);
    expect(second.items.map((i) => i.id)).toEqual(['s1', 's2']);
    expect(second.workspaces).toHaveLength(1);
    expect((await profileMemory.loadSnapshot())?.version).toBe(2);
  });
});

describe('the persistent adapter where the database cannot be reached', () => {
  it('a failed append reports "Local development save failed."', async () => {
    const { policies } = policiesForTest();
    const support = { id: 'ws-support', name: 'Support', description: 'Submissions from support links', color: '#64748b' };
    await expect(policies.appendItemToSnapshot('indexeddb-development', item('s1', 'ws-support'), support)).rejects.toThrow('Local development save failed.');
    expect(policies.cachedWorkspaceSnapshot('indexeddb-development')).toBeNull();
  });
});
