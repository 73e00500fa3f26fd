// Which adapter serves a workspace, and the snapshot operations the main window and boot use.
// Whether anything stays on the device is the edition's decision (its store policy); within any
// edition a temporary conversation goes to its own memory adapter and is never written down.
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import { ensureLibraryHome } from '../boards/workspace-ops.ts';
import type { PersistentStoreAdapter } from './persistent-adapter.ts';
import type { SaveStatusListener } from './save-status.ts';
import { isTemporaryConversation as isTemporaryWorkspaceId } from '../model/workspace-ids.ts';
import { DEFAULT_GROUPING_MODE, type MemoryStoreAdapter, type SaveResult, type SaveStatus, type SnapshotInput, type SnapshotListener, type StoreAdapter, type Unsubscribe, type WorkspaceSnapshot } from './snapshot.ts';
import { stripTemporary } from './strip.ts';

export type AdapterKind = 'ephemeral-memory' | 'profile-memory' | 'persistent';

export const STORE_NOT_READY = 'Local development store is not ready.';
export const STORE_SAVE_FAILED = 'Local development save failed.';

export function unknownPolicyMessage(policy: string): string {
  return `Store policy "${policy}" has no browser adapter.`;
}

/** A build or profile error, never a user's: it stops the main window from opening its store. */
export function adapterKindFor(policy: string, temporary = false): AdapterKind {
  if (policy !== 'indexeddb-development' && policy !== 'memory-incognito') throw new Error(unknownPolicyMessage(policy));
  if (temporary) return 'ephemeral-memory';
  return policy === 'memory-incognito' ? 'profile-memory' : 'persistent';
}

/** Temporary by id, or by the `ephemeral` mark of its record in the current list. */
export function isTemporaryIn(workspaceId: string, workspaces: readonly Pick<Workspace, 'id' | 'ephemeral'>[]): boolean {
  if (isTemporaryWorkspaceId(workspaceId)) return true;
  return workspaces.some((workspace) => workspace.id === workspaceId && workspace.ephemeral === true);
}

/** The library board every board list keeps (the board model's rule for its Library home). */
export const ensureLibraryBoard = ensureLibraryHome;

/** Brings the demonstration conversations in line with the set this build carries. */
export type FixtureReconciler = (snapshot: WorkspaceSnapshot) => {
  items: VerevuruzItem[];
  workspaces: Workspace[];
  changed: boolean;
};

export interface StorePolicyAdapters {
  persistent: PersistentStoreAdapter;
  profileMemory: MemoryStoreAdapter;
  temporaryMemory: MemoryStoreAdapter;
  reconcileFixtures: FixtureReconciler;
}

export interface FallbackWorkspace extends Workspace {
  description: string;
}

export interface StorePolicies {
  adapterFor(kind: AdapterKind): StoreAdapter;
  storeFor(policy: string, workspaceId: string, workspaces: readonly Workspace[]): StoreAdapter;
  openWorkspaceSnapshot(policy: string): Promise<WorkspaceSnapshot | null>;
  persistWorkspaceSnapshot(policy: string, snapshot: SnapshotInput): Promise<SaveResult>;
  watchWorkspaceSnapshot(policy: string, listener: SnapshotListener): Unsubscribe;
  cachedWorkspaceSnapshot(policy: string): WorkspaceSnapshot | null;
  readSaveStatus(policy: string): SaveStatus;
  /** The status a conversation's chart shows: "memory" for any conversation a memory adapter serves. */
  readSaveStatusFor(policy: string, workspaceId: string, workspaces: readonly Workspace[]): SaveStatus;
  subscribeSaveStatus(policy: string, listener: SaveStatusListener): Unsubscribe;
  appendItemToSnapshot(policy: string, item: VerevuruzItem, fallback: FallbackWorkspace | null): Promise<WorkspaceSnapshot>;
  quarantineSnapshot(reason: string): Promise<string | null>;
  restoreQuarantinedSnapshot(): Promise<string | null>;
  clearLoadAttempts(): void;
}

function sameIds(a: readonly { id: string }[], b: readonly { id: string }[]): boolean {
  return a.length === b.length && a.every((entry, i) => entry.id === b[i]?.id);
}

export function createStorePolicies(adapters: StorePolicyAdapters): StorePolicies {
  const remembered = new Map<StoreAdapter, WorkspaceSnapshot>();

  const adapterFor = (kind: AdapterKind): StoreAdapter =>
    kind === 'persistent' ? adapters.persistent : kind === 'profile-memory' ? adapters.profileMemory : adapters.temporaryMemory;
  const snapshotAdapter = (policy: string): StoreAdapter => adapterFor(adapterKindFor(policy));

  function remember(adapter: StoreAdapter, snapshot: WorkspaceSnapshot): WorkspaceSnapshot {
    remembered.set(adapter, snapshot);
    return snapshot;
  }

  async function persistThrough(
    adapter: StoreAdapter,
    snapshot: SnapshotInput,
    keepFailed = true,
  ): Promise<{ result: SaveResult; stored: WorkspaceSnapshot }> {
    const stripped = stripTemporary(snapshot);
    const input: SnapshotInput = {
      items: stripped.items,
      workspaces: stripped.workspaces,
      activeWorkspaceId: stripped.activeWorkspaceId,
      groupingMode: stripped.groupingMode,
    };
    const result = await adapter.saveSnapshot(input);
    const stored: WorkspaceSnapshot = { ...input, version: result.version };
    if (result.ok || keepFailed) remember(adapter, stored);
    return { result, stored };
  }

  return {
    adapterFor,

    storeFor(policy, workspaceId, workspaces) {
      return adapterFor(adapterKindFor(policy, isTemporaryIn(workspaceId, workspaces)));
    },

    async openWorkspaceSnapshot(policy) {
      const adapter = snapshotAdapter(policy);
      const loaded = await adapter.loadSnapshot();
      if (!loaded) {
        // Nothing is live any more (a quarantine at this load, say): a copy remembered from earlier
        // in this page life is no longer the stored board and must not be saved back over it.
        remembered.delete(adapter);
        return null;
      }
      const stripped = remember(adapter, stripTemporary(loaded));
      const library = ensureLibraryBoard(stripped.workspaces);
      const fixtures = adapters.reconcileFixtures({ ...stripped, workspaces: library.workspaces });
      const changed =
        library.changed ||
        fixtures.changed ||
        stripped.activeWorkspaceId !== loaded.activeWorkspaceId ||
        !sameIds(stripped.items, loaded.items) ||
        !sameIds(stripped.workspaces, loaded.workspaces);
      if (!changed) return stripped;
      const { stored } = await persistThrough(adapter, { ...stripped, items: fixtures.items, workspaces: fixtures.workspaces });
      return stored;
    },

    async persistWorkspaceSnapshot(policy, snapshot) {
      return (await persistThrough(snapshotAdapter(policy), snapshot)).result;
    },

    watchWorkspaceSnapshot(policy, listener) {
      const adapter = snapshotAdapter(policy);
      return adapter.subscribe((snapshot) => listener(remember(adapter, stripTemporary(snapshot))));
    },

    cachedWorkspaceSnapshot(policy) {
      return remembered.get(snapshotAdapter(policy)) ?? null;
    },

    readSaveStatus(policy) {
      return adapterKindFor(policy) === 'persistent' ? adapters.persistent.status.get() : 'memory';
    },

    readSaveStatusFor(policy, workspaceId, workspaces) {
      const kind = adapterKindFor(policy, isTemporaryIn(workspaceId, workspaces));
      return kind === 'persistent' ? adapters.persistent.status.get() : 'memory';
    },

    subscribeSaveStatus(policy, listener) {
      if (adapterKindFor(policy) === 'persistent') return adapters.persistent.status.subscribe(listener);
      listener('memory');
      return () => undefined;
    },

    async appendItemToSnapshot(policy, item, fallback) {
      const adapter = snapshotAdapter(policy);
      let base = remembered.get(adapter) ?? null;
      if (!base) {
        const loaded = await adapter.loadSnapshot();
        base = loaded ? stripTemporary(loaded) : null;
      }
      if (!base) {
        if (!fallback) throw new Error(STORE_NOT_READY);
        base = { items: [], workspaces: [fallback], activeWorkspaceId: fallback.id, groupingMode: DEFAULT_GROUPING_MODE, version: 0 };
      }
      const workspaces =
        fallback && !base.workspaces.some((workspace) => workspace.id === fallback.id)
          ? [...base.workspaces, fallback]
          : base.workspaces;
      const { result, stored } = await persistThrough(adapter, { ...base, items: [...base.items, item], workspaces }, false);
      if (!result.ok) throw new Error(STORE_SAVE_FAILED);
      return stored;
    },

    // Either one replaces the live board behind the main window's back, so the remembered copy goes
    // with the adapter's own cache.
    async quarantineSnapshot(reason) {
      const key = await adapters.persistent.quarantineSnapshot(reason);
      if (key !== null) remembered.delete(adapters.persistent);
      return key;
    },
    async restoreQuarantinedSnapshot() {
      const key = await adapters.persistent.restoreQuarantinedSnapshot();
      if (key !== null) remembered.delete(adapters.persistent);
      return key;
    },
    clearLoadAttempts: () => adapters.persistent.clearLoadAttempts(),
  };
}
