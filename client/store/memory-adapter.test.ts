import { describe, expect, it } from 'vitest';
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import type { AuditEvent } from '../model/audit.ts';
import { createMemoryAdapter } from './memory-adapter.ts';
import type { Turn } from '../model/turn.ts';
import type { WorkspaceSnapshot } from './snapshot.ts';

const NOW = Date.parse('2026-08-14T09:00:00.000Z');
const fixed = { clock: { now: () => NOW }, random: () => 0.5 };

const ws = (id: string, extra: Partial<Workspace> = {}): Workspace => ({ id, name: id, color: '#64748b', ...extra });
const item = (id: string, workspaceId: string, extra: Partial<VerevuruzItem> = {}): VerevuruzItem => ({
  id, workspaceId, type: 'text', name: '', title: '', content: '', description: '', createdAt: '', ...extra,
});
const turn = (id: string, sequence: number, workspaceId = 'chat-a'): Turn => ({
  id, workspaceId, authorId: 'p', authorRole: 'patient', parentTurnId: null, sequence, lifecycle: 'queued', createdAt: '', blocks: [],
});

describe('the memory adapter', () => {
  it('saves with versions that grow, moves the open workspace off a temporary one and tells its listeners at once', async () => {
    const adapter = createMemoryAdapter(fixed);
    const heard: WorkspaceSnapshot[] = [];
    const stop = adapter.subscribe((s) => heard.push(s));
    const first = await adapter.saveSnapshot({ items: [], workspaces: [ws('chat-incognito'), ws('chat-a')], activeWorkspaceId: 'chat-incognito', groupingMode: 'type' });
    const second = await adapter.saveSnapshot({ items: [item('i', 'chat-a')], workspaces: [ws('chat-a')], activeWorkspaceId: 'chat-a', groupingMode: 'type' });
    stop();
    await adapter.saveSnapshot({ items: [], workspaces: [], activeWorkspaceId: 'x', groupingMode: 'status' });
    expect([first, second]).toEqual([{ ok: true, version: 1 }, { ok: true, version: 2 }]);
    expect(heard.map((s) => [s.version, s.activeWorkspaceId])).toEqual([[1, 'chat-a'], [2, 'chat-a']]);
    const loaded = await adapter.loadSnapshot();
    loaded!.items.push(item('mutated', 'x'));
    expect((await adapter.loadSnapshot())?.items).toEqual([]);
  });

  it('holds copies of turns, returns a workspace’s turns by sequence and updates only turns it holds', async () => {
    const adapter = createMemoryAdapter(fixed);
    const t2 = turn('t2', 2);
    await adapter.appendTurn(t2);
    await adapter.appendTurn(turn('t1', 1));
    await adapter.appendTurn(turn('tb', 1, 'chat-b'));
    t2.lifecycle = 'draft';
    await adapter.updateTurnLifecycle('t1', 'stored');
    await adapter.updateTurnGeneration('t2', { status: 'complete', startedAt: 'a', completedAt: 'b' });
    await adapter.updateTurnLifecycle('missing', 'stored');
    const { turns, workspace } = await adapter.loadWorkspace('chat-a');
    expect(workspace).toBeNull();
    expect(turns.map((t) => [t.id, t.lifecycle, t.generation?.status])).toEqual([['t1', 'stored', undefined], ['t2', 'queued', 'complete']]);
    expect((await adapter.readConversationUsage('chat-b')).map((t) => t.id)).toEqual(['tb']);
  });

  it('lists audit events by the shared rule; an event written again under its id replaces the first', async () => {
    const adapter = createMemoryAdapter(fixed);
    const event = (id: string, timestamp: string, action = 'message-retried'): AuditEvent => ({ id, workspaceId: 'chat-a', actorId: 'u', action, targetId: 't', timestamp });
    await adapter.recordAuditEvent(event('a', '1'));
    await adapter.recordAuditEvent(event('b', '2'));
    await adapter.recordAuditEvent(event('a', '1', 'evidence-opened'));
    expect((await adapter.listAuditEvents()).map((e) => [e.id, e.action])).toEqual([['b', 'message-retried'], ['a', 'evidence-opened']]);
    expect(await adapter.listAuditEvents({ limit: 0 })).toEqual([]);
  });

  it('lists skills by newest createdAt and library entries by newest savedAt', async () => {
    const adapter = createMemoryAdapter(fixed);
    await adapter.saveSkill({ id: 's1', createdAt: '2026-01-01' });
    await adapter.saveSkill({ id: 's2', createdAt: '2026-02-01' });
    await adapter.saveLibraryEntry({ id: 'n1', savedAt: '2026-03-01' });
    await adapter.saveLibraryEntry({ id: 'n2', savedAt: '2026-01-01' });
    expect((await adapter.listSkills()).map((s) => s.id)).toEqual(['s2', 's1']);
    expect((await adapter.listLibraryEntries()).map((s) => s.id)).toEqual(['n1', 'n2']);
  });

  it('keeps drafts per workspace: text-only saves, occurrences after the previous generation', async () => {
    const adapter = createMemoryAdapter(fixed);
    expect(await adapter.loadComposerDraft('W')).toMatchObject({ text: '', composerOccurrenceId: 'occ-W-1', composerGeneration: 1 });
    await adapter.saveComposerDraft('W', { text: 'one', modelId: 'eden-review' });
    await adapter.saveComposerDraft('W', { text: 'two', composerGeneration: 9 });
    expect(await adapter.loadComposerDraft('W')).toMatchObject({ text: 'two', composerGeneration: 9, composerOccurrenceId: 'occ-W-2' });
    await adapter.saveDraft('V', 'plain');
    expect(await adapter.loadDraft('V')).toBe('plain');
    expect(await adapter.loadDraft('W')).toBe('two');
  });

  it('creates a conversation workspace, opens it and stores its draft', async () => {
    const adapter = createMemoryAdapter(fixed);
    const { workspace, draft } = await adapter.createConversationWorkspace(null, 'claude_eu');
    expect(workspace).toEqual({ id: `ws-${NOW}-iiiii`, name: 'New Conversation', color: '#7f3843', kind: 'conversation' });
    expect(draft).toMatchObject({ modelId: 'claude_eu', composerGeneration: 1, composerOccurrenceId: `occ-${workspace.id}-1` });
    expect(await adapter.loadSnapshot()).toMatchObject({ activeWorkspaceId: workspace.id, workspaces: [workspace], version: 1 });
    expect((await adapter.loadComposerDraft(workspace.id)).modelId).toBe('claude_eu');
    expect((await adapter.createConversationWorkspace('Named')).workspace.name).toBe('Named');
  });

  it('forgets everything it holds on clearNow', async () => {
    const adapter = createMemoryAdapter(fixed);
    await adapter.saveSnapshot({ items: [], workspaces: [], activeWorkspaceId: 'a', groupingMode: 'status' });
    await adapter.appendTurn(turn('t1', 1));
    await adapter.saveDraft('W', 'x');
    await adapter.recordAuditEvent({ id: 'e', workspaceId: 'chat-a', actorId: 'u', action: 'a', targetId: 't', timestamp: '1' });
    await adapter.saveSkill({ id: 's', createdAt: '1' });
    await adapter.clearNow();
    expect(await adapter.loadSnapshot()).toBeNull();
    expect((await adapter.loadWorkspace('chat-a')).turns).toEqual([]);
    expect(await adapter.loadDraft('W')).toBe('');
    expect(await adapter.listAuditEvents()).toEqual([]);
    expect(await adapter.listSkills()).toEqual([]);
    expect((await adapter.saveSnapshot({ items: [], workspaces: [], activeWorkspaceId: 'a', groupingMode: 'status' })).version).toBe(1);
  });
});
