// The page's store: one persistent adapter over the on-device database, one memory adapter for a
// profile kept in memory and one for the temporary conversation, each made once for the page.
import type { BoardStore } from '../boards/board-store.ts';
import { flushWhenPageLeaves } from '../boards/page-events.browser.ts';
import { pageStore } from '../frame/local-storage.browser.ts';
import { createBroadcastChangeChannel } from './broadcast.browser.ts';
import { fixtureSet, reconcileFixtures } from './fixtures.ts';
import { createIndexedDbDatabase } from './indexeddb.browser.ts';
import { createMemoryAdapter, systemEnvironment } from './memory-adapter.ts';
import { createPersistentAdapter, type PersistentStoreAdapter } from './persistent-adapter.ts';
import { createStorePolicies, type StorePolicies } from './policy.ts';
import type { MemoryStoreAdapter } from './snapshot.ts';
import type { SaveStatusSource } from './storage-banner.tsx';
import { createTemporarySession, type TemporarySession } from './temporary-session.ts';
import { connectWorkspaceAutosave, type WorkspaceAutosave } from './workspace-autosave.ts';

interface PageStore {
  persistent: PersistentStoreAdapter;
  profileMemory: MemoryStoreAdapter;
  temporaryMemory: MemoryStoreAdapter;
  policies: StorePolicies;
  temporary: TemporarySession;
}

let page: PageStore | null = null;

const consoleLog = {
  warn: (message: string, ...details: unknown[]) => console.warn(message, ...details),
  error: (message: string, ...details: unknown[]) => console.error(message, ...details),
};

function pageStoreInstance(): PageStore {
  if (page) return page;
  const persistent = createPersistentAdapter({
    database: createIndexedDbDatabase(),
    channel: createBroadcastChangeChannel(),
    attempts: pageStore,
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
  page = { persistent, profileMemory, temporaryMemory, policies, temporary };
  return page;
}

const policies = () => pageStoreInstance().policies;

export const storeFor: StorePolicies['storeFor'] = (policy, workspaceId, workspaces) =>
  policies().storeFor(policy, workspaceId, workspaces);
export const openWorkspaceSnapshot: StorePolicies['openWorkspaceSnapshot'] = (policy) =>
  policies().openWorkspaceSnapshot(policy);
export const persistWorkspaceSnapshot: StorePolicies['persistWorkspaceSnapshot'] = (policy, snapshot) =>
  policies().persistWorkspaceSnapshot(policy, snapshot);
export const watchWorkspaceSnapshot: StorePolicies['watchWorkspaceSnapshot'] = (policy, listener) =>
  policies().watchWorkspaceSnapshot(policy, listener);
export const cachedWorkspaceSnapshot: StorePolicies['cachedWorkspaceSnapshot'] = (policy) =>
  policies().cachedWorkspaceSnapshot(policy);
export const readSaveStatus: StorePolicies['readSaveStatus'] = (policy) => policies().readSaveStatus(policy);
export const readSaveStatusFor: StorePolicies['readSaveStatusFor'] = (policy, workspaceId, workspaces) =>
  policies().readSaveStatusFor(policy, workspaceId, workspaces);
export const subscribeSaveStatus: StorePolicies['subscribeSaveStatus'] = (policy, listener) =>
  policies().subscribeSaveStatus(policy, listener);
export const appendItemToSnapshot: StorePolicies['appendItemToSnapshot'] = (policy, item, fallback) =>
  policies().appendItemToSnapshot(policy, item, fallback);
export const quarantineSnapshot: StorePolicies['quarantineSnapshot'] = (reason) =>
  policies().quarantineSnapshot(reason);
export const clearLoadAttempts: StorePolicies['clearLoadAttempts'] = () => policies().clearLoadAttempts();

/** The temporary conversation's session: reply epoch, running requests, the main window's view. */
export function temporarySession(): TemporarySession {
  return pageStoreInstance().temporary;
}

export function clearTemporaryConversation(): Promise<void> {
  return pageStoreInstance().temporary.clear();
}

/**
 * The recovery the quarantine warning names, callable from the developer console: the newest
 * quarantined snapshot goes back live (a live one is set aside first, never overwritten), then the
 * page reloads so that no window state written before it can save over it.
 */
export async function restoreQuarantinedSnapshot(options: { reload?: boolean } = {}): Promise<string | null> {
  const restored = await pageStoreInstance().policies.restoreQuarantinedSnapshot();
  if (restored === null) {
    console.warn('[pocketparley] No quarantined snapshot to restore');
    return null;
  }
  console.warn(`[pocketparley] Restored the snapshot quarantined as "${restored}"`);
  if (options.reload !== false) window.location.reload();
  return restored;
}

/** Makes the recovery reachable as `restoreQuarantinedSnapshot()` from the console. */
export function installConsoleRecovery(): void {
  (window as unknown as Record<string, unknown>).restoreQuarantinedSnapshot = restoreQuarantinedSnapshot;
}

/** The main window's autosave over the page's store; see workspace-autosave.ts. */
export function connectPageAutosave(board: BoardStore, policy: string): WorkspaceAutosave {
  return connectWorkspaceAutosave(board, { policies: policies(), policy, whenPageLeaves: (flush) => flushWhenPageLeaves(flush) });
}

const statusSources = new Map<string, SaveStatusSource>();

/** The save status of a policy as a source the storage banner and settings bind to; one per policy. */
export function saveStatusSource(policy: string): SaveStatusSource {
  let source = statusSources.get(policy);
  if (!source) {
    source = { read: () => readSaveStatus(policy), subscribe: (listener) => subscribeSaveStatus(policy, listener) };
    statusSources.set(policy, source);
  }
  return source;
}
