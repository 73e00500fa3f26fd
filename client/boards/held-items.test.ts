// How long an item stays this window's own against boards saved elsewhere, and what a merge keeps.
import { describe, expect, it } from 'vitest';
import type { VerevuruzItem } from '../model/workspace.ts';
import { createHeldItems, mergeHeldItems } from './held-items.ts';

const item = (id: string, content: string): VerevuruzItem => ({
  id,
  workspaceId: 'chat-a',
  type: 'text',
  name: '',
  title: '',
  content,
  description: '',
  createdAt: '2026-03-01T10:00:00.000Z',
});

describe('held items', () => {
  it.each([
    { name: 'a save that began before the release', steps: ['save', 'release', 'end'], held: true },
    { name: 'a save begun after the release, still under way', steps: ['release', 'save'], held: true },
    { name: 'a save begun after the release, ended', steps: ['release', 'save', 'end'], held: false },
    { name: 'no save yet', steps: ['release'], held: true },
  ])('after $name, the item is held: $held', ({ steps, held }) => {
    const items = createHeldItems();
    const release = items.hold(['reply']);
    let end = () => undefined as void;
    for (const step of steps) {
      if (step === 'release') release();
      if (step === 'save') end = items.beginSave();
      if (step === 'end') end();
    }
    expect(items.has('reply')).toBe(held);
  });

  it('an item two writers hold stays held until both have let go', () => {
    const items = createHeldItems();
    const first = items.hold(['message']);
    const second = items.hold(['message']);
    first();
    first();
    items.beginSave()();
    expect(items.has('message')).toBe(true);
    second();
    items.beginSave()();
    expect(items.has('message')).toBe(false);
  });

  it("a merge takes the other window's items, keeping this window's copy of held ones, present there or not", () => {
    const held = createHeldItems();
    held.hold(['reply', 'message']);
    const local = [item('card', 'mine'), item('message', 'How was the night?'), item('reply', 'Restless.')];
    const remote = [item('card', 'theirs'), item('reply', ''), item('other', 'new there')];
    expect(mergeHeldItems(remote, local, held).map((entry) => [entry.id, entry.content])).toEqual([
      ['card', 'theirs'],
      ['reply', 'Restless.'],
      ['other', 'new there'],
      ['message', 'How was the night?'],
    ]);
  });
});
