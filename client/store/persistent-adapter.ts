// The persistent adapter: the workspace snapshot and the records beside it in the on-device
// database. The database itself, the cross-window channel and local storage come in through small
// interfaces, so this module holds the rules and the browser modules only carry them out.
import type { PreferenceStore } from '../frame/preferences.ts';
import { clearLoadAttempts, readLoadAttempts, writeLoadAttempts } from '../frame/preferences.ts';
import { defaultDraft, nextDraft, normaliseDraft } from './drafts.ts';
import { newConversationWorkspace, systemEnvironment, type AdapterEnvironment } from './memory-adapter.ts';
import { listAudit, mergeOutbox, newestFirst, turnsOfWorkspace } from './records.ts';
import { createSaveStatusStore, type SaveStatusStore } from './save-status.ts';
import type { Turn } from '../model/turn.ts';
import { CRASH_QUARANTINE_REASON, LIVE_SNAPSHOT_KEY, QUARANTINE_KEY_PREFIX, QUARANTINE_THRESHOLD, STORE_DATABASE_NAME, emptySnapshot, type ComposerDraft, type ObjectStoreName, type SaveStatus, type SnapshotInput, type SnapshotListener, type StoreAdapter, type Unsubscribe, type WorkspaceSnapshot } from './snapshot.ts';
import { settledActiveWorkspaceId } from './strip.ts';
import {
  readAuditEvent,
  readLibraryEntry,
  readList,
  readSkill,
  readSnapshot,
  readTurn,
} from './validate.ts';

/** One operation is one transaction on one store; the database is opened and closed around it. */
export interface StoreDatabase {
  get(store: ObjectStoreName, key: string): Promise<unknown>;
  getAll(store: ObjectStoreName): Promise<unknown[]>;
  /** `key` only for the stores with out-of-line keys ("snapshots", "drafts"). */
  put(store: ObjectStoreName, value: unknown, key?: string): Promise<void>;
  /**
   * In one read-write transaction on "snapshots": when the live record exists, put `stamp(live)`
   * under `quarantineKey` and delete the live key. Resolves whether there was a live record.
   */
  quarantineLive(quarantineKey: string, stamp: (live: unknown) => unknown): Promise<boolean>;
  /**
   * In one read-write transaction on "snapshots": a live record that can be read is put under
   * `setAsideKey` as `stamp(live)` and the live key deleted ("set-aside"); one that exists but
   * reads back as nothing is left as it is ("unreadable"); otherwise there is none ("absent").
   */
  setAsideLive(setAsideKey: string, stamp: (live: unknown) => unknown): Promise<'absent' | 'set-aside' | 'unreadable'>;
  /**
   * In one read-write transaction on "snapshots": find the newest key that begins with the
   * quarantine prefix; set a live record aside under `setAsideKey` as `stampSetAside(live)`, and
   * put `prepare(quarantined)` live. Resolves the restored key, or null when none was found.
   */
  restoreNewestQuarantine(
    setAsideKey: string,
    stampSetAside: (live: unknown) => unknown,
    prepare: (quarantined: unknown) => unknown,
  ): Promise<string | null>;
}

/** Carries saved snapshots to the other windows of the origin. A window does not hear its own. */
export interface ChangeChannel {
  post(snapshot: WorkspaceSnapshot): void;
  listen(handler: (data: unknown) => void): Unsubscribe;
}

/** Diagnostics for the developer's console; never shown to the user. */
export interface StoreLog {
  warn(message: string, ...details: unknown[]): void;
  error(message: string, ...details: unknown[]): void;
}

export interface PersistentAdapterOptions {
  database: StoreDatabase;
  channel: ChangeChannel | null;
  attempts: PreferenceStore;
  log: StoreLog;
  environment?: AdapterEnvironment;
  status?: SaveStatusStore;
}

export interface PersistentStoreAdapter extends StoreAdapter {
  readonly adapter: 'indexeddb-development';
  readonly status: SaveStatusStore;
  quarantineSnapshot(reason: string): Promise<string | null>;
  /** Puts the newest quarantined snapshot back live, setting any live one aside first. */
  restoreQuarantinedSnapshot(): Promise<string | null>;
  clearLoadAttempts(): void;
  /** The snapshot this window last loaded, saved or heard, without touching the database. */
  cachedSnapshot(): WorkspaceSnapshot | null;
  /** Stops listening to other windows. */
  close(): void;
}

export const LOAD_WARNING = '[pocketparley] IndexedDB unavailable; using memory-only development storage';
export const SAVE_ERROR = '[pocketparley] Local development save failed';
export const QUARANTINE_ERROR = '[pocketparley] Could not quarantine the snapshot';
export const RESTORE_ERROR = '[pocketparley] Could not restore the quarantined snapshot';
export const RESTORE_SET_ASIDE_REASON = 'set aside by restoreQuarantinedSnapshot()';
export const UNREADABLE_REASON = 'the live snapshot could not be read';
export const UNREADABLE_KEPT_ERROR =
  '[pocketparley] The live snapshot could not be read; it is left where it is and nothing is saved over it';

export function quarantineWarning(key: string, reason: string): string {
  return `[pocketparley] Snapshot quarantined as "${key}" (${reason}). Nothing was deleted — recover it with restoreQuarantinedSnapshot().`;
}

/** The name the conversation chart shows as where a conversation is kept. */
export function storageLocationLabel(workspaceId: string): string {
  return `${STORE_DATABASE_NAME} · ${workspaceId}`;
}

/** A quarantined copy carries its two fields; a value that was not a record at all is kept inside one. */
function stamped(live: unknown, at: string, reason: string): Record<string, unknown> {
  const record = typeof live === 'object' && live !== null && !Array.isArray(live) ? live : { unreadableRecord: live };
  return { ...record, quarantinedAt: at, quarantineReason: reason };
}

function snapshotRecord(input: SnapshotInput, version: number): WorkspaceSnapshot {
  return {
    items: input.items,
    workspaces: input.workspaces,
    activeWorkspaceId: settledActiveWorkspaceId(input.activeWorkspaceId, input.workspaces),
    groupingMode: input.groupingMode,
    version,
  };
}

export function createPersistentAdapter(options: PersistentAdapterOptions): PersistentStoreAdapter {
  const { database, channel, attempts, log } = options;
  const environment = options.environment ?? systemEnvironment;
  const status = options.status ?? createSaveStatusStore();
  const listeners = new Set<SnapshotListener>();
  const draftCache = new Map<string, ComposerDraft>();

  let cache: WorkspaceSnapshot | null = null;
  let cacheVersion = 0;
  let lastVersion = 0;
  let countedThisPage = false;
  /**
   * What this window knows of the live record it may write over. "unknown" after a load that could
   * not look (the database would not open): before the first save the record is set aside, if
   * there is one. "kept" when it exists but cannot be read: nothing is written over it in this
   * page life. "restored" once a quarantined board has been put back: the page reloads to read it,
   * and a save still pending here (the one written as the page goes away) must not undo that.
   */
  let live: 'ours' | 'unknown' | 'kept' | 'restored' = 'ours';
  /** Set once a live record could not be read at load: the status says so for the rest of the run. */
  let unreadable = false;
  const settled = () => status.set(unreadable ? 'unreadable' : 'development');
  let securing: Promise<'absent' | 'set-aside' | 'unreadable'> | null = null;

  const nowIso = () => new Date(environment.clock.now()).toISOString();

  /** Operations whose failure means the device is no longer keeping what the user did. */
  async function reportingFailure<T>(work: () => Promise<T>): Promise<T> {
    try {
      return await work();
    } catch (error) {
      status.set('error');
      throw error;
    }
  }

  function hear(data: unknown): void {
    const heard = readSnapshot(data);
    if (!heard || typeof (data as { version?: unknown }).version !== 'number') return;
    if (heard.version <= (cache ? cacheVersion : 0)) return;
    cache = heard;
    cacheVersion = heard.version;
    for (const listener of [...listeners]) listener(heard);
  }
  const stopListening = channel ? channel.listen(hear) : () => undefined;

  async function quarantineSnapshot(reason: string): Promise<string | null> {
    const stamp = nowIso();
    const key = QUARANTINE_KEY_PREFIX + stamp;
    try {
      const moved = await database.quarantineLive(key, (record) => stamped(record, stamp, reason));
      if (!moved) return null;
      log.warn(quarantineWarning(key, reason));
      cache = null;
      cacheVersion = 0;
      lastVersion = 0;
      return key;
    } catch (error) {
      log.error(QUARANTINE_ERROR, error);
      return null;
    } finally {
      clearLoadAttempts(attempts);
    }
  }

  async function loadSnapshot(): Promise<WorkspaceSnapshot | null> {
    if (readLoadAttempts(attempts) >= QUARANTINE_THRESHOLD) await quarantineSnapshot(CRASH_QUARANTINE_REASON);
    if (!countedThisPage) {
      countedThisPage = true;
      writeLoadAttempts(attempts, readLoadAttempts(attempts) + 1);
    }
    let stored: WorkspaceSnapshot | null;
    try {
      stored = readSnapshot(await database.get('snapshots', LIVE_SNAPSHOT_KEY));
      // Nothing came back: no record, or one that could not be read as a snapshot.
      if (!stored && (await secureLive()) !== 'absent') {
        status.set('unreadable');
        return cache;
      }
    } catch (error) {
      log.warn(LOAD_WARNING, error);
      // The read failed: whatever is live is set aside before anything can be saved over it.
      status.set(await secureLiveAfterFailure());
      return cache;
    }
    const loaded = stored
      ? { ...stored, activeWorkspaceId: settledActiveWorkspaceId(stored.activeWorkspaceId, stored.workspaces) }
      : null;
    cache = loaded;
    cacheVersion = loaded?.version ?? 0;
    lastVersion = cacheVersion;
    if (live !== 'restored') live = 'ours';
    settled();
    return loaded;
  }

  /**
   * Makes sure no save goes over a live record this window could not read: one that can be read
   * now is set aside as a quarantined copy, one that cannot is kept where it is. Resolves what was
   * found; fails when the database cannot be asked, and the next save asks again.
   */
  function secureLive(): Promise<'absent' | 'set-aside' | 'unreadable'> {
    if (live === 'kept') return Promise.resolve('unreadable');
    if (live === 'restored') return Promise.resolve('absent');
    // Saves that overlap share one look: a second could otherwise take the first one's new board
    // for the record it had to set aside.
    securing ??= lookAtLive().finally(() => (securing = null));
    return securing;
  }

  async function lookAtLive(): Promise<'absent' | 'set-aside' | 'unreadable'> {
    const at = nowIso();
    const key = QUARANTINE_KEY_PREFIX + at;
    live = 'unknown';
    const found = await database.setAsideLive(key, (record) => stamped(record, at, UNREADABLE_REASON));
    if (found === 'set-aside') log.warn(quarantineWarning(key, UNREADABLE_REASON));
    if (found === 'unreadable') log.error(UNREADABLE_KEPT_ERROR);
    if (found !== 'absent') unreadable = true;
    live = found === 'unreadable' ? 'kept' : 'ours';
    return found;
  }

  /** After a failed read: "memory" when the database had nothing or could not be asked. */
  async function secureLiveAfterFailure(): Promise<SaveStatus> {
    try {
      return (await secureLive()) === 'absent' ? 'memory' : 'unreadable';
    } catch {
      // The same failure the load warning has just reported.
      return 'memory';
    }
  }

  async function saveSnapshot(input: SnapshotInput) {
    const version = Math.max(lastVersion, cache ? cacheVersion : 0) + 1;
    const record = snapshotRecord(input, version);
    // Cached before the write, so a later save in this window always goes above a failed one.
    cache = record;
    cacheVersion = version;
    try {
      if (live === 'unknown') await secureLive();
      // The board is held in memory only; the banner already says why, or the page is reloading.
      if (live === 'kept' || live === 'restored') return { ok: false, version };
      await database.put('snapshots', record, LIVE_SNAPSHOT_KEY);
    } catch (error) {
      log.error(SAVE_ERROR, error);
      status.set('error');
      return { ok: false, version };
    }
    lastVersion = version;
    settled();
    try {
      channel?.post(record);
    } catch {
      // Other windows catch up at their next load; the save itself succeeded.
    }
    return { ok: true, version };
  }

  async function readOutbox(): Promise<Turn[]> {
    return readList(await database.getAll('outbox'), readTurn);
  }

  async function loadComposerDraft(workspaceId: string): Promise<ComposerDraft> {
    const cached = draftCache.get(workspaceId);
    if (cached) return structuredClone(cached);
    try {
      const draft = normaliseDraft(workspaceId, await database.get('drafts', workspaceId));
      draftCache.set(workspaceId, draft);
      return structuredClone(draft);
    } catch {
      return defaultDraft(workspaceId);
    }
  }

  async function saveComposerDraft(workspaceId: string, input: Parameters<StoreAdapter['saveComposerDraft']>[1]) {
    const draft = nextDraft(workspaceId, input, draftCache.get(workspaceId) ?? null, 'from-generation');
    draftCache.set(workspaceId, draft);
    await reportingFailure(() => database.put('drafts', draft, workspaceId));
  }

  const adapter: PersistentStoreAdapter = {
    adapter: 'indexeddb-development',
    status,
    quarantineSnapshot,
    loadSnapshot,
    saveSnapshot,
    cachedSnapshot: () => cache,
    clearLoadAttempts: () => clearLoadAttempts(attempts),
    close: stopListening,

    async restoreQuarantinedSnapshot() {
      const stamp = nowIso();
      const version = Math.max(lastVersion, cache ? cacheVersion : 0) + 1;
      try {
        const restored = await database.restoreNewestQuarantine(
          QUARANTINE_KEY_PREFIX + stamp,
          (record) => stamped(record, stamp, RESTORE_SET_ASIDE_REASON),
          (quarantined) => {
            const { quarantinedAt: _at, quarantineReason: _why, ...rest } = quarantined as Record<string, unknown>;
            return { ...rest, version };
          },
        );
        if (restored === null) return null;
        live = 'restored';
        clearLoadAttempts(attempts);
        cache = null;
        cacheVersion = 0;
        lastVersion = version;
        return restored;
      } catch (error) {
        log.error(RESTORE_ERROR, error);
        return null;
      }
    },

    async loadWorkspace(workspaceId) {
      const snapshot = cache ?? (await loadSnapshot());
      const workspace = snapshot?.workspaces.find((entry) => entry.id === workspaceId) ?? null;
      const converted = turnsOfWorkspace(snapshot?.items ?? [], workspaceId);
      const outbox = await readOutbox();
      return { workspace, turns: mergeOutbox(converted, outbox, workspaceId) };
    },

    readConversationUsage: (workspaceId) =>
      reportingFailure(async () => (await readOutbox()).filter((turn) => turn.workspaceId === workspaceId)),

    appendTurn: (turn) => reportingFailure(() => database.put('outbox', structuredClone(turn))),
    updateTurn: (turn) => reportingFailure(() => database.put('outbox', structuredClone(turn))),

    async updateTurnLifecycle(turnId, lifecycle) {
      const held = readTurn(await database.get('outbox', turnId));
      if (held) await database.put('outbox', { ...held, lifecycle });
    },

    updateTurnGeneration: (turnId, generation) =>
      reportingFailure(async () => {
        const held = readTurn(await database.get('outbox', turnId));
        if (held) await database.put('outbox', { ...held, generation });
        if (!cache) return;
        let changed = false;
        const items = cache.items.map((item) => {
          if (item.turnId !== turnId && item.id !== turnId) return item;
          changed = true;
          return { ...item, generation };
        });
        if (changed) await saveSnapshot({ ...cache, items });
      }),

    recordAuditEvent: (event) => reportingFailure(() => database.put('audit', structuredClone(event))),

    listAuditEvents: (filter) =>
      reportingFailure(async () => listAudit(readList(await database.getAll('audit'), readAuditEvent), filter)),

    updateParticipant: (participant) => reportingFailure(() => database.put('participants', structuredClone(participant))),

    storeToolRun: (run) => database.put('tools', structuredClone(run)),
    saveSkill: (skill) => database.put('skills', structuredClone(skill)),
    listSkills: async () => newestFirst(readList(await database.getAll('skills'), readSkill), 'createdAt'),
    saveLibraryEntry: (entry) => database.put('library', structuredClone(entry)),
    listLibraryEntries: async () =>
      newestFirst(readList(await database.getAll('library'), readLibraryEntry), 'savedAt'),

    saveComposerDraft,
    loadComposerDraft,

    async saveDraft(workspaceId, text) {
      // Stored without an occurrence id; reading it back names the occurrence after generation 1.
      const record = { text, modelId: defaultDraft(workspaceId).modelId, attachments: [], composerGeneration: 1 };
      draftCache.set(workspaceId, normaliseDraft(workspaceId, record));
      await reportingFailure(() => database.put('drafts', record, workspaceId));
    },

    async loadDraft(workspaceId) {
      return (await loadComposerDraft(workspaceId)).text;
    },

    async createConversationWorkspace(name, modelId) {
      const created = newConversationWorkspace(environment, name, modelId);
      const base = cache ?? (await loadSnapshot()) ?? emptySnapshot(created.workspace.id);
      await saveSnapshot({
        ...base,
        workspaces: [...base.workspaces, created.workspace],
        activeWorkspaceId: created.workspace.id,
      });
      await saveComposerDraft(created.workspace.id, created.draft);
      return created;
    },

    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
  return adapter;
}
