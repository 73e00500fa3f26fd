// The page's store: one persistent adapter over the on-device database, one memory adapter for a
// profile kept in memory and one for the temporary conversation. Built once by the composition
// root; a test or a second window builds its own.
import type { BoardStore } from '../boards/board-store.ts';
import { flushWhenPageLeaves } from '../boards/page-events.browser.ts';
import { pageStore as pageLocalStorage } from '../frame/local-storage.browser.ts';
import { createBroadcastChangeChannel } from './broadcast.browser.ts';
import { fixtureSet, reconcileFixtures } from './fixtures.ts';
import { createIndexedDbDatabase } from './indexeddb.browser.ts';
import { createMemoryAdapter, systemEnvironment } from './memory-adapter.ts';
import { createPersistentAdapter, type PersistentStoreAdapter } from './persistent-adapter.ts';
import { createStorePolicies, type StorePolicies } from './policy.ts';
import type { SaveStatusSource } from './save-status.ts';
import type { MemoryStoreAdapter } from './snapshot.ts';
import { createTemporarySession, type TemporarySession } from './temporary-session.ts';
import { connectWorkspaceAutosave, type WorkspaceAutosave } from './workspace-autosave.ts';

export interface PageStore
  extends Pick<
    StorePolicies,
    | 'storeFor'
    | 'openWorkspaceSnapshot'
    | 'persistWorkspaceSnapshot'
    | 'watchWorkspaceSnapshot'
    | 'cachedWorkspaceSnapshot'
    | 'readSaveStatus'
    | 'readSaveStatusFor'
    | 'subscribeSaveStatus'
    | 'appendItemToSnapshot'
    | 'quarantineSnapshot'
    | 'clearLoadAttempts'
  > {
  readonly persistent: PersistentStoreAdapter;
  readonly profileMemory: MemoryStoreAdapter;
  readonly temporaryMemory: MemoryStoreAdapter;
  /** The temporary conversation's session: reply epoch, running requests, the main window's view. */
  temporarySession(): TemporarySession;
  clearTemporaryConversation(): Promise<void>;
  /**
   * The recovery the quarantine warning names: the newest quarantined snapshot goes back live (a
   * live one is set aside first, never overwritten), then the page reloads so that no window state
   * written before it can save over it.
   */
  restoreQuarantinedSnapshot(options?: { reload?: boolean }): Promise<string | null>;
  /** Makes the recovery reachable as `restoreQuarantinedSnapshot()` from the developer console. */
  installConsoleRecovery(): void;
  /** The main window's autosave over this store; see workspace-autosave.ts. */
  connectAutosave(board: BoardStore, policy: string): WorkspaceAutosave;
  /** The save status of a policy as a source the storage banner and settings bind to; one per policy. */
  saveStatusSource(policy: string): SaveStatusSource;
}

const consoleLog = {
  warn: (message: string, ...details: unknown[]) => console.warn(message, ...details),
  error: (message: string, ...details: unknown[]) => console.error(message, ...details),
};

export function createPageStore(): PageStore {
  const persistent = createPersistentAdapter({
    database: createIndexedDbDatabase(),
    channel: createBroadcastChangeChannel(),
    attempts: pageLocalStorage,
    log: consoleLog,
  });
  const profileMemory = createMemoryAdapter();
  const temporaryMemory = createMemoryAdapter();
  const policies = createStorePolicies({
    persistent,
    profileMemory,
    temporaryMemory,
    reconcileFixtures: (snapshot) => reconcileFixtures(snapshot, fixtureSet(systemEnvironment.clock.now())),
  });
  const temporary = createTemporarySession({
    adapter: temporaryMemory,
    revokeObjectUrl: (url) => URL.revokeObjectURL(url),
  });
  const statusSources = new Map<string, SaveStatusSource>();

  async function restoreQuarantinedSnapshot(options: { reload?: boolean } = {}): Promise<string | null> {
    const restored = await policies.restoreQuarantinedSnapshot();
    if (restored === null) {
      console.warn('[pocketparley] No quarantined snapshot to restore');
      return null;
    }
    console.warn(`[pocketparley] Restored the snapshot quarantined as "${restored}"`);
    if (options.reload !== false) window.location.reload();
    return restored;
  }

  return {
    persistent,
    profileMemory,
    temporaryMemory,
    storeFor: (policy, workspaceId, workspaces) => policies.storeFor(policy, workspaceId, workspaces),
    openWorkspaceSnapshot: (policy) => policies.openWorkspaceSnapshot(policy),
    persistWorkspaceSnapshot: (policy, snapshot) => policies.persistWorkspaceSnapshot(policy, snapshot),
    watchWorkspaceSnapshot: (policy, listener) => policies.watchWorkspaceSnapshot(policy, listener),
    cachedWorkspaceSnapshot: (policy) => policies.cachedWorkspaceSnapshot(policy),
    readSaveStatus: (policy) => policies.readSaveStatus(policy),
    readSaveStatusFor: (policy, workspaceId, workspaces) => policies.readSaveStatusFor(policy, workspaceId, workspaces),
    subscribeSaveStatus: (policy, listener) => policies.subscribeSaveStatus(policy, listener),
    appendItemToSnapshot: (policy, item, fallback) => policies.appendItemToSnapshot(policy, item, fallback),
    quarantineSnapshot: (reason) => policies.quarantineSnapshot(reason),
    clearLoadAttempts: () => policies.clearLoadAttempts(),
    temporarySession: () => temporary,
    clearTemporaryConversation: () => temporary.clear(),
    restoreQuarantinedSnapshot,
    installConsoleRecovery() {
      (window as unknown as Record<string, unknown>).restoreQuarantinedSnapshot = restoreQuarantinedSnapshot;
    },
    connectAutosave: (board, policy) =>
      connectWorkspaceAutosave(board, { policies, policy, whenPageLeaves: (flush) => flushWhenPageLeaves(flush) }),
    saveStatusSource(policy) {
      let source = statusSources.get(policy);
      if (!source) {
        source = {
          read: () => policies.readSaveStatus(policy),
          subscribe: (listener) => policies.subscribeSaveStatus(policy, listener),
        };
        statusSources.set(policy, source);
      }
      return source;
    },
  };
}
