import { describe, expect, it } from 'vitest';
import { DEFAULT_CONVERSATION_ID } from '../model/workspace-ids.ts';
import { FIXTURE_PREFIX, developmentFixtures, fixtureSet, reconcileFixtures } from './fixtures.ts';
import { readSnapshot } from './validate.ts';
import { NOW, item, ws } from './test-support.ts';

const set = fixtureSet(NOW);
const demo = developmentFixtures(NOW)[0]!;
const everything = () => ({
  workspaces: set.map((member) => member.workspace),
  items: set.flatMap((member) => member.items),
});

describe('the demonstration conversations', () => {
  it('carry synthetic patient, assistant and clinician, turns, media, an inquiry and a tool approval', () => {
    for (const member of developmentFixtures(NOW)) {
      expect(member.workspace.id.startsWith(FIXTURE_PREFIX)).toBe(true);
      expect(member.workspace.patientContext?.synthetic).toBe(true);
      expect(member.workspace.participants?.map((p) => p.role).sort()).toEqual(['care-team', 'clinician', 'patient']);
      expect(member.workspace.participants?.find((p) => p.role === 'patient')?.safeIdentifier).toBe('SYN-1042');
      expect(member.items.every((i) => i.workspaceId === member.workspace.id && i.turnId === i.id)).toBe(true);
    }
    const blocks = developmentFixtures(NOW).flatMap((m) => m.items.flatMap((i) => i.blocks ?? []));
    expect(new Set(blocks.map((b) => b.type))).toEqual(new Set(['text', 'media', 'inquiry', 'inquiry-answer']));
    const approval = demo.items.find((i) => i.approval)?.approval;
    expect(approval).toMatchObject({ state: 'pending', expiresAt: new Date(NOW + 3600_000).toISOString() });
  });

  it('survive a round trip through record validation unchanged', () => {
    const snapshot = { ...everything(), activeWorkspaceId: DEFAULT_CONVERSATION_ID, groupingMode: 'status', version: 1 };
    expect(readSnapshot(structuredClone(snapshot))).toEqual(snapshot);
  });

  it('refer to the eight illustrations the client names', () => {
    const urls = new Set(everything().items.flatMap((i) => (i.blocks ?? []).flatMap((b) => (b.type === 'media' ? [b.media.url] : []))));
    expect([...urls].sort()).toEqual([
      '/conversation-bedside.jpg', '/conversation-bp-trend.svg', '/conversation-lab-panel-page.svg', '/conversation-medication.jpg',
      '/conversation-notes.jpg', '/conversation-pill-organizer.jpg', '/conversation-symptom-timeline.svg', '/conversation-workspace.jpg',
    ]);
  });
});

describe('reconciling them at boot', () => {
  it('changes nothing when every member is present', () => {
    expect(reconcileFixtures(everything(), set).changed).toBe(false);
  });

  it('brings back a conversation the user deleted, without duplicating items still present', () => {
    const start = everything();
    const kept = demo.items[0]!;
    const snapshot = {
      workspaces: start.workspaces.filter((w) => w.id !== demo.workspace.id),
      items: [...start.items.filter((i) => i.workspaceId !== demo.workspace.id), kept],
    };
    const out = reconcileFixtures(snapshot, set);
    expect(out.changed).toBe(true);
    expect(out.workspaces.map((w) => w.id)).toContain(demo.workspace.id);
    expect(out.items.filter((i) => i.workspaceId === demo.workspace.id).map((i) => i.id).sort()).toEqual(demo.items.map((i) => i.id).sort());
  });

  it('does not bring back one the user moved an item out of', () => {
    const start = everything();
    const moved = { ...demo.items[0]!, workspaceId: 'ws-deleted', previousWorkspaceId: demo.workspace.id };
    const snapshot = {
      workspaces: start.workspaces.filter((w) => w.id !== demo.workspace.id),
      items: [...start.items.filter((i) => i.workspaceId !== demo.workspace.id), moved],
    };
    const out = reconcileFixtures(snapshot, set);
    expect(out.changed).toBe(false);
    expect(out.workspaces.map((w) => w.id)).not.toContain(demo.workspace.id);
  });

  it('removes demonstration conversations this build no longer carries, with their items, and nothing else', () => {
    const start = everything();
    const snapshot = {
      workspaces: [...start.workspaces, ws('chat-mock-retired'), ws('chat-mine')],
      items: [...start.items, item('r1', 'chat-mock-retired'), item('m1', 'chat-mine')],
    };
    const out = reconcileFixtures(snapshot, set);
    expect(out.changed).toBe(true);
    expect(out.workspaces.map((w) => w.id)).toEqual([...start.workspaces.map((w) => w.id), 'chat-mine']);
    expect(out.items.map((i) => i.id)).not.toContain('r1');
    expect(out.items.map((i) => i.id)).toContain('m1');
  });
});
