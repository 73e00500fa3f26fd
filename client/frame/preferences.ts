// Every local-storage key the client reads or writes, and the one guarded way to reach them.
// Storage can be blocked, full or revoked at any moment; all of that must cost persistence only,
// never a crash, so reads fall back to the key's default and writes that fail are dropped.

export const storageKeys = Object.freeze({
  theme: 'pocketparley:theme',
  experience: 'pocketparley:experience',
  appMode: 'pocketparley:appMode',
  snapshotLoadAttempts: 'pocketparley:snapshot-load-attempts',
  conversationView: 'pocketparley:conversation-view',
  personas: 'halvera:personas:v1',
  activePersona: 'halvera:active-persona:v1',
  railMode: 'pocketparley:railMode',
  sidebarTucked: 'pocketparley:sidebar-tucked',
  activeBoardId: 'pocketparley:activeBoardId',
} as const);

export type StorageKey = (typeof storageKeys)[keyof typeof storageKeys];

export const supportTicketsKeyPrefix = 'pocketparley-support-';

export function supportTicketsKey(linkId: string): string {
  return supportTicketsKeyPrefix + linkId;
}

/** The three calls of the web platform's storage that the client uses. */
export interface RawStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** Storage that never throws: `read` gives null for a key that is absent or cannot be read. */
export interface PreferenceStore {
  read(key: string): string | null;
  write(key: string, value: string): void;
  remove(key: string): void;
}

/**
 * Wraps storage so that no call throws. `open` is asked on every call because merely touching
 * the page's storage object throws where the user has blocked it.
 */
export function guardedStore(open: () => RawStorage | null | undefined): PreferenceStore {
  return {
    read(key) {
      try {
        const value = open()?.getItem(key);
        return typeof value === 'string' ? value : null;
      } catch {
        return null;
      }
    },
    write(key, value) {
      try {
        open()?.setItem(key, value);
      } catch {
        // Persistence is best effort; the caller's in-memory state has already changed.
      }
    },
    remove(key) {
      try {
        open()?.removeItem(key);
      } catch {
        // As for write.
      }
    },
  };
}

/** A store over a plain map, for runs without a page and for tests. */
export function memoryStore(initial: Record<string, string> = {}): PreferenceStore & { entries(): Record<string, string> } {
  const map = new Map(Object.entries(initial));
  return {
    read: (key) => map.get(key) ?? null,
    write: (key, value) => void map.set(key, value),
    remove: (key) => void map.delete(key),
    entries: () => Object.fromEntries(map),
  };
}

// Typed readers for the keys whose values are simple; each gives the table's default for a
// missing, unreadable or invalid value. JSON values are validated by the Parts that own them.

export function readLoadAttempts(store: PreferenceStore): number {
  const raw = store.read(storageKeys.snapshotLoadAttempts);
  if (raw === null || !/^\d+$/.test(raw.trim())) return 0;
  const n = Number.parseInt(raw.trim(), 10);
  return Number.isSafeInteger(n) ? n : 0;
}

export function writeLoadAttempts(store: PreferenceStore, count: number): void {
  store.write(storageKeys.snapshotLoadAttempts, String(Math.max(0, Math.trunc(count))));
}

export function clearLoadAttempts(store: PreferenceStore): void {
  store.remove(storageKeys.snapshotLoadAttempts);
}

export type RailMode = 'dock' | 'column';

export function readRailMode(store: PreferenceStore): RailMode {
  return store.read(storageKeys.railMode) === 'column' ? 'column' : 'dock';
}

export function writeRailMode(store: PreferenceStore, mode: RailMode): void {
  store.write(storageKeys.railMode, mode);
}

export function readSidebarTucked(store: PreferenceStore): boolean {
  return store.read(storageKeys.sidebarTucked) === '1';
}

export function writeSidebarTucked(store: PreferenceStore, tucked: boolean): void {
  store.write(storageKeys.sidebarTucked, tucked ? '1' : '0');
}

export const defaultActiveBoardId = 'ws-default';

export function readActiveBoardId(store: PreferenceStore): string {
  const raw = store.read(storageKeys.activeBoardId);
  return raw !== null && raw !== '' ? raw : defaultActiveBoardId;
}

export function writeActiveBoardId(store: PreferenceStore, id: string): void {
  store.write(storageKeys.activeBoardId, id);
}

export const defaultActivePersonaId = 'zevoz';

export function readActivePersonaId(store: PreferenceStore): string {
  const raw = store.read(storageKeys.activePersona);
  return raw !== null && raw !== '' ? raw : defaultActivePersonaId;
}

export function writeActivePersonaId(store: PreferenceStore, id: string): void {
  store.write(storageKeys.activePersona, id);
}

/** A JSON value under a key, or null when absent, unreadable or not JSON. */
export function readJson(store: PreferenceStore, key: string): unknown {
  const raw = store.read(key);
  if (raw === null) return null;
  try {
    return JSON.parse(raw) as unknown;
  } catch {
    return null;
  }
}

/** JSON values are always written whole. A value that cannot be serialised is not written. */
export function writeJson(store: PreferenceStore, key: string, value: unknown): void {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  if (text !== undefined) store.write(key, text);
}
