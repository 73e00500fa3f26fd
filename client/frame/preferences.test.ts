import { describe, expect, it } from 'vitest';
import {
  guardedStore,
  memoryStore,
  readActiveBoardId,
  readActivePersonaId,
  readJson,
  readLoadAttempts,
  readRailMode,
  readSidebarTucked,
  writeJson,
  writeLoadAttempts,
  type PreferenceStore,
  type RawStorage,
} from './preferences.ts';

const refusing: RawStorage = {
  getItem: () => {
    throw new Error('SecurityError');
  },
  setItem: () => {
    throw new Error('QuotaExceededError');
  },
  removeItem: () => {
    throw new Error('SecurityError');
  },
};

const readers: [string, (s: PreferenceStore) => unknown, unknown][] = [
  ['load attempts', readLoadAttempts, 0],
  ['rail mode', readRailMode, 'dock'],
  ['sidebar tucked', readSidebarTucked, false],
  ['active board', readActiveBoardId, 'ws-default'],
  ['active persona', readActivePersonaId, 'zevoz'],
  ['a JSON value', (s) => readJson(s, 'halvera:personas:v1'), null],
];

describe('guarded storage', () => {
  it.each(readers)('%s reads as its default when storage throws, or when the page has no storage', (_name, read, fallback) => {
    expect(read(guardedStore(() => refusing))).toStrictEqual(fallback);
    expect(read(guardedStore(() => {
      throw new Error('touching localStorage is refused');
    }))).toStrictEqual(fallback);
    expect(read(guardedStore(() => null))).toStrictEqual(fallback);
  });

  it('failing writes and removals are ignored', () => {
    const store = guardedStore(() => refusing);
    expect(() => {
      store.write('pocketparley:theme', 'dark');
      store.remove('pocketparley:theme');
      writeLoadAttempts(store, 2);
    }).not.toThrow();
  });

  it.each([
    ['3', 3],
    [' 2 ', 2],
    ['-1', 0],
    ['2.5', 0],
    ['many', 0],
    ['99999999999999999999', 0],
  ])('a load-attempt count stored as %j reads as %i', (raw, count) => {
    expect(readLoadAttempts(memoryStore({ 'pocketparley:snapshot-load-attempts': raw }))).toBe(count);
  });

  it('JSON is written whole and read back; text that is not JSON reads as none', () => {
    const store = memoryStore({ 'pocketparley:conversation-view': '{broken' });
    expect(readJson(store, 'pocketparley:conversation-view')).toBeNull();
    writeJson(store, 'halvera:personas:v1', { personas: [], archived: [] });
    expect(readJson(store, 'halvera:personas:v1')).toStrictEqual({ personas: [], archived: [] });
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    writeJson(store, 'halvera:personas:v1', cyclic);
    expect(readJson(store, 'halvera:personas:v1')).toStrictEqual({ personas: [], archived: [] });
  });

  it('the simple readers take only their valid values', () => {
    const store = memoryStore({ 'pocketparley:railMode': 'column', 'pocketparley:sidebar-tucked': 'true', 'pocketparley:activeBoardId': '' });
    expect([readRailMode(store), readSidebarTucked(store), readActiveBoardId(store)]).toStrictEqual(['column', false, 'ws-default']);
  });
});
