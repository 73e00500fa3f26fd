// Builders shared by the store's Node tests. The tests hand in the real IndexedDB adapter, which in
// Node finds no IndexedDB: every database operation fails with "IndexedDB unavailable", exactly as
// in a web view without the facility.
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import { memoryStore } from '../frame/preferences.ts';
import { createMemoryAdapter } from './memory-adapter.ts';
import { createPersistentAdapter, type StoreDatabase } from './persistent-adapter.ts';
import { createStorePolicies, type FixtureReconciler } from './policy.ts';

export const NOW = Date.parse('2026-08-14T09:00:00.000Z');
export const fixedEnvironment = { clock: { now: () => NOW }, random: () => 0.5 };

export const ws = (id: string, extra: Partial<Workspace> = {}): Workspace => ({ id, name: id, color: '#64748b', ...extra });

export const item = (id: string, workspaceId: string, extra: Partial<VerevuruzItem> = {}): VerevuruzItem => ({
  id, workspaceId, type: 'text', name: '', title: '', content: '', description: '', createdAt: '', ...extra,
});

export function recordingLog() {
  const lines: { level: 'warn' | 'error'; message: string; details: unknown[] }[] = [];
  return {
    lines,
    warn: (message: string, ...details: unknown[]) => void lines.push({ level: 'warn', message, details }),
    error: (message: string, ...details: unknown[]) => void lines.push({ level: 'error', message, details }),
  };
}

export function persistentOver(database: StoreDatabase, attempts = memoryStore()) {
  const log = recordingLog();
  const adapter = createPersistentAdapter({
    database,
    channel: null,
    attempts,
    log,
    environment: fixedEnvironment,
  });
  return { adapter, log, attempts };
}

const unchanged: FixtureReconciler = (s) => ({ items: s.items, workspaces: s.workspaces, changed: false });

export function policiesForTest(database: StoreDatabase, reconcileFixtures: FixtureReconciler = unchanged) {
  const persistent = persistentOver(database);
  const profileMemory = createMemoryAdapter(fixedEnvironment);
  const temporaryMemory = createMemoryAdapter(fixedEnvironment);
  const policies = createStorePolicies({ persistent: persistent.adapter, profileMemory, temporaryMemory, reconcileFixtures });
  return { policies, persistent, profileMemory, temporaryMemory };
}
