// The adapter that keeps nothing: the same operations as the database, held in this page only.
// It serves the temporary conversation always, and the whole profile under the memory policy.
import type { Workspace } from '../model/workspace.ts';
import type { AuditEvent, ToolRun } from '../model/audit.ts';
import type { Participant } from '../model/participant.ts';
import { defaultDraft, nextDraft, normaliseDraft } from './drafts.ts';
import { listAudit, newestFirst } from './records.ts';
import type { Turn } from '../model/turn.ts';
import { emptySnapshot, type ComposerDraft, type MemoryStoreAdapter, type NewConversationWorkspace, type SnapshotListener, type StoredLibraryEntry, type StoredSkill, type WorkspaceSnapshot } from './snapshot.ts';
import { settledActiveWorkspaceId } from './strip.ts';

export interface StoreClock {
  now(): number;
}

export interface AdapterEnvironment {
  clock: StoreClock;
  /** Numbers in [0, 1), like Math.random. */
  random: () => number;
}

export const systemEnvironment: AdapterEnvironment = { clock: { now: () => Date.now() }, random: Math.random };

const copy = <T>(value: T): T => structuredClone(value);

export function randomBase36(random: () => number, length: number): string {
  let out = '';
  for (let i = 0; i < length; i += 1) out += Math.min(35, Math.floor(random() * 36)).toString(36);
  return out;
}

export function newConversationWorkspace(
  environment: AdapterEnvironment,
  name: string | null | undefined,
  modelId: string | null | undefined,
): NewConversationWorkspace {
  const id = `ws-${Math.floor(environment.clock.now())}-${randomBase36(environment.random, 5)}`;
  const workspace: Workspace = {
    id,
    name: typeof name === 'string' && name !== '' ? name : 'New Conversation',
    color: '#7f3843',
    kind: 'conversation',
  };
  const draft = modelId ? normaliseDraft(id, { ...defaultDraft(id), modelId }) : defaultDraft(id);
  return { workspace, draft };
}

export function createMemoryAdapter(environment: AdapterEnvironment = systemEnvironment): MemoryStoreAdapter {
  let snapshot: WorkspaceSnapshot | null = null;
  let turns = new Map<string, Turn>();
  let audit = new Map<string, AuditEvent>();
  let participants = new Map<string, Participant>();
  let tools = new Map<string, ToolRun>();
  let skills = new Map<string, StoredSkill>();
  let library = new Map<string, StoredLibraryEntry>();
  let drafts = new Map<string, ComposerDraft>();
  const listeners = new Set<SnapshotListener>();

  const heldTurnsOf = (workspaceId: string): Turn[] =>
    [...turns.values()].filter((turn) => turn.workspaceId === workspaceId).sort((a, b) => a.sequence - b.sequence);

  const adapter: MemoryStoreAdapter = {
    adapter: 'memory-incognito',

    async loadSnapshot() {
      return snapshot ? copy(snapshot) : null;
    },

    async saveSnapshot(input) {
      const version = (snapshot?.version ?? 0) + 1;
      snapshot = copy({
        items: input.items,
        workspaces: input.workspaces,
        activeWorkspaceId: settledActiveWorkspaceId(input.activeWorkspaceId, input.workspaces),
        groupingMode: input.groupingMode,
        version,
      });
      for (const listener of [...listeners]) listener(copy(snapshot));
      return { ok: true, version };
    },

    async loadWorkspace(workspaceId) {
      const workspace = snapshot?.workspaces.find((entry) => entry.id === workspaceId) ?? null;
      return { workspace: workspace ? copy(workspace) : null, turns: copy(heldTurnsOf(workspaceId)) };
    },

    async readConversationUsage(workspaceId) {
      return copy([...turns.values()].filter((turn) => turn.workspaceId === workspaceId));
    },

    async appendTurn(turn) {
      turns.set(turn.id, copy(turn));
    },

    async updateTurn(turn) {
      turns.set(turn.id, copy(turn));
    },

    async updateTurnLifecycle(turnId, lifecycle) {
      const held = turns.get(turnId);
      if (held) turns.set(turnId, { ...held, lifecycle });
    },

    async updateTurnGeneration(turnId, generation) {
      const held = turns.get(turnId);
      if (held) turns.set(turnId, { ...held, generation: copy(generation) });
    },

    // Keyed by id, as in the database: an event written again replaces the earlier one.
    async recordAuditEvent(event) {
      audit.set(event.id, copy(event));
    },

    async listAuditEvents(filter) {
      return copy(listAudit([...audit.values()], filter));
    },

    async updateParticipant(participant) {
      participants.set(participant.id, copy(participant));
    },

    async storeToolRun(run) {
      tools.set(run.id, copy(run));
    },

    async saveSkill(skill) {
      skills.set(skill.id, copy(skill));
    },

    async listSkills() {
      return copy(newestFirst([...skills.values()], 'createdAt'));
    },

    async saveLibraryEntry(entry) {
      library.set(entry.id, copy(entry));
    },

    async listLibraryEntries() {
      return copy(newestFirst([...library.values()], 'savedAt'));
    },

    async saveComposerDraft(workspaceId, draft) {
      drafts.set(workspaceId, nextDraft(workspaceId, draft, drafts.get(workspaceId) ?? null, 'from-previous'));
    },

    async loadComposerDraft(workspaceId) {
      return copy(normaliseDraft(workspaceId, drafts.get(workspaceId) ?? null));
    },

    async saveDraft(workspaceId, text) {
      drafts.set(workspaceId, { ...defaultDraft(workspaceId), text });
    },

    async loadDraft(workspaceId) {
      return (await adapter.loadComposerDraft(workspaceId)).text;
    },

    async createConversationWorkspace(name, modelId) {
      const created = newConversationWorkspace(environment, name, modelId);
      const base = snapshot ?? emptySnapshot(created.workspace.id);
      await adapter.saveSnapshot({
        ...base,
        workspaces: [...base.workspaces, created.workspace],
        activeWorkspaceId: created.workspace.id,
      });
      await adapter.saveComposerDraft(created.workspace.id, created.draft);
      return copy(created);
    },

    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },

    async clearNow() {
      snapshot = null;
      turns = new Map();
      audit = new Map();
      participants = new Map();
      tools = new Map();
      skills = new Map();
      library = new Map();
      drafts = new Map();
    },
  };
  return adapter;
}
