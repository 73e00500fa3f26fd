import { describe, expect, it } from 'vitest';
import { defaultDraft, nextDraft, normaliseDraft } from './drafts.ts';

const image = { id: 'a1', type: 'image', url: 'blob:a1', name: 'a1.png', detail: 'a picture', origin: 'local' };

describe('drafts read back from storage', () => {
  it.each([
    ['a plain text', 'hello', { ...defaultDraft('W'), text: 'hello', composerOccurrenceId: 'occ-W-1' }],
    ['nothing', undefined, defaultDraft('W')],
    ['a number', 7, defaultDraft('W')],
    ['a list', ['x'], defaultDraft('W')],
    ['a record with an alias model', { text: 'x', modelId: 'eden-quick' }, { ...defaultDraft('W'), text: 'x', modelId: 'seek_eu_lite' }],
    ['a record with an unknown model', { modelId: 'gpt-99' }, defaultDraft('W')],
    ['a record with a numeric model', { modelId: 3 }, defaultDraft('W')],
    ['a record with a non-text text', { text: 5 }, defaultDraft('W')],
    [
      'a record with a generation and no occurrence',
      { composerGeneration: 4, composerOccurrenceId: '' },
      { ...defaultDraft('W'), composerGeneration: 4, composerOccurrenceId: 'occ-W-4' },
    ],
    ['a record with a kept occurrence', { composerOccurrenceId: 'occ-W-9' }, { ...defaultDraft('W'), composerOccurrenceId: 'occ-W-9' }],
  ])('%s becomes a full draft', (_label, stored, expected) => {
    expect(normaliseDraft('W', stored)).toEqual(expected);
  });

  it('keeps valid attachments only: an "audio" one, or one lacking a field, is dropped', () => {
    const draft = normaliseDraft('W', {
      attachments: [image, { ...image, id: 'a2', type: 'audio' }, { ...image, id: 'a3', origin: 'cloud' }, { id: 'a4' }, { ...image, id: 'a5', extra: 1 }],
    });
    expect(draft.attachments).toEqual([image, { ...image, id: 'a5' }]);
  });

  it('keeps the sound optional media fields of an attachment read on this device, and drops unsound ones', () => {
    const read = {
      ...image, id: 'conversation-intake:W:3', url: 'data:image/png;base64,AAAA', resourceId: 'conversation-intake:W', generation: 3,
      kind: 'IMAGE', intrinsicWidth: 1200, intrinsicHeight: 800, format: 'delimited', rung: 1, facts: { bytes: 512 },
    };
    expect(normaliseDraft('W', { attachments: [read] }).attachments).toEqual([read]);
    const unsound = { ...image, generation: -1, intrinsicWidth: 0, intrinsicHeight: 800, rung: 1.5, kind: 4, facts: { bytes: 'many' }, resourceId: null };
    expect(normaliseDraft('W', { attachments: [unsound] }).attachments).toEqual([image]);
  });

  it('takes a valid single legacy attachment as a list of one, but not when a list exists', () => {
    expect(normaliseDraft('W', { attachment: image }).attachments).toEqual([image]);
    expect(normaliseDraft('W', { attachment: image, attachments: [] }).attachments).toEqual([]);
    expect(normaliseDraft('W', { attachment: { ...image, type: 'audio' } }).attachments).toEqual([]);
  });
});

describe('saving a draft opens occurrences in order', () => {
  const previous = { ...defaultDraft('W'), composerGeneration: 3, composerOccurrenceId: 'occ-W-3' };

  it.each([
    ['no previous draft, no generation', {}, null, 'from-generation', 1, 'occ-W-1'],
    ['after generation 3, no generation given', {}, previous, 'from-generation', 4, 'occ-W-4'],
    ['a given generation names its own occurrence', { composerGeneration: 7 }, previous, 'from-generation', 7, 'occ-W-7'],
    ['memory: a given generation still names the next occurrence', { composerGeneration: 7 }, previous, 'from-previous', 7, 'occ-W-4'],
    ['a given occurrence is kept', { composerOccurrenceId: 'occ-x' }, previous, 'from-previous', 4, 'occ-x'],
  ] as const)('%s', (_label, draft, prior, fallback, generation, occurrence) => {
    const saved = nextDraft('W', { text: 'hi', ...draft }, prior, fallback);
    expect(saved).toMatchObject({ text: 'hi', composerGeneration: generation, composerOccurrenceId: occurrence });
  });
});
