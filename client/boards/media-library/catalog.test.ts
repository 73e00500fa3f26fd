import { describe, expect, it } from 'vitest';
import { composerMediaBlockId } from '../../model/ids.ts';
import type { MediaRef } from '../../model/media.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { threadObjects } from '../../surfaces/conversation/model/thread-items.ts';
import { deliveredMedia, libraryCatalog, nextSelectable, shownEntries } from './catalog.ts';
import { savedNote } from './saved-note.ts';

const CONVERSATION = 'chat-ward';

const photo: MediaRef = { id: 'attachment-photo', type: 'image', url: 'data:image/png;base64,AA', name: 'Wound photo', detail: 'Local image · not uploaded', origin: 'local', intrinsicWidth: 1200, intrinsicHeight: 800 };
const scan: MediaRef = { id: 'attachment-scan', type: 'file', url: '', name: 'Discharge.pdf', detail: 'Local document · not uploaded', origin: 'local', kind: 'PDF' };

let sequence = 0;
/** A user turn as the reply controller stores it: one media block per attachment. */
function sent(media: MediaRef[], workspaceId = CONVERSATION): VerevuruzItem {
  sequence += 1;
  const turnId = `turn-local-${sequence}`;
  return {
    id: turnId,
    workspaceId,
    type: 'text',
    name: 'Message',
    title: 'Message',
    content: '',
    description: '',
    status: 'noted',
    createdAt: new Date(Date.UTC(2027, 0, 1, 9, sequence)).toISOString(),
    turnId,
    sequence,
    authorRole: 'patient',
    lifecycle: 'stored',
    blocks: media.map((entry) => ({ id: composerMediaBlockId(turnId, entry.id), type: 'media', media: entry })),
  };
}

const delivered = (items: VerevuruzItem[]) => deliveredMedia(threadObjects(items, CONVERSATION));
const note = (text: string, at: number, workspaceId = CONVERSATION) => savedNote(text, `Note ${at}`, workspaceId, Date.UTC(2027, 0, 1, 10, at), () => 0.5);

describe('the media library catalog', () => {
  it('offers a photo sent twice once, as the next generation of one resource', () => {
    const first = libraryCatalog({ conversationId: CONVERSATION, notes: [], delivered: delivered([sent([photo])]), draft: [] });
    const resource = `library-item:${CONVERSATION}:attachment-photo`;
    expect(first.map((entry) => entry.media.id)).toEqual([`library-actual:${CONVERSATION}:${resource}:g0`]);
    expect(first[0]?.media).toMatchObject({ resourceId: resource, generation: 0, url: photo.url, intrinsicWidth: 1200 });

    // Sending the offered copy puts a second card of the same resource in the thread.
    const again = libraryCatalog({ conversationId: CONVERSATION, notes: [], delivered: delivered([sent([photo]), sent([first[0]!.media])]), draft: [] });
    expect(again.map((entry) => entry.media.id)).toEqual([`library-actual:${CONVERSATION}:${resource}:g1`]);
    const third = libraryCatalog({ conversationId: CONVERSATION, notes: [], delivered: delivered([sent([photo]), sent([first[0]!.media]), sent([again[0]!.media])]), draft: [] });
    expect(third.map((entry) => entry.media.generation)).toEqual([2]);
  });

  it('lists this conversation’s saved notes first, newest first, then the media in thread order', () => {
    const entries = libraryCatalog({
      conversationId: CONVERSATION,
      notes: [note('Older note', 1), note('Elsewhere', 3, 'chat-other'), note('Newer   note\n text', 2)],
      delivered: delivered([sent([photo]), sent([scan])]),
      draft: [],
    });
    expect(entries.map((entry) => [entry.source, entry.media.name])).toEqual([
      ['note', 'Note 2'],
      ['note', 'Note 1'],
      ['chat', 'Wound photo'],
      ['chat', 'Discharge.pdf'],
    ]);
    expect(entries[0]?.media).toMatchObject({ type: 'file', url: '', origin: 'library', kind: 'NOTE', detail: 'Newer note text' });
  });

  it('keeps the first entry of a resource: a sent note stays a note', () => {
    const saved = note('Bring the scan', 1);
    const [noteEntry] = libraryCatalog({ conversationId: CONVERSATION, notes: [saved], delivered: [], draft: [] });
    const entries = libraryCatalog({ conversationId: CONVERSATION, notes: [saved], delivered: delivered([sent([noteEntry!.media]), sent([photo])]), draft: [] });
    expect(entries.map((entry) => [entry.source, entry.media.id, entry.inChat])).toEqual([
      ['note', saved.id, true],
      ['chat', `library-actual:${CONVERSATION}:library-item:${CONVERSATION}:attachment-photo:g0`, true],
    ]);
  });

  it('announces each option with its place, and marks what the draft holds', () => {
    const saved = note('Ask about the dressing', 1);
    const offered = libraryCatalog({ conversationId: CONVERSATION, notes: [saved], delivered: delivered([sent([photo, scan])]), draft: [] });
    // The draft holds the offered copy of the photo; the note and the scan are not in it.
    const entries = libraryCatalog({ conversationId: CONVERSATION, notes: [saved], delivered: delivered([sent([photo, scan])]), draft: [offered[1]!.media] });
    expect(entries.map((entry) => entry.label)).toEqual([
      'Note 1: Ask about the dressing',
      'Wound photo: Local image · not uploaded · in draft',
      'Discharge.pdf: Local document · not uploaded · in chat',
    ]);
    expect(entries.map((entry) => entry.inDraft)).toEqual([false, true, false]);
  });

  it('shows eleven entries, or three in a window narrower than 600 px', () => {
    const many = Array.from({ length: 14 }, (_, index) => ({ ...scan, id: `attachment-${index}`, name: `File ${index}` }));
    const entries = libraryCatalog({ conversationId: CONVERSATION, notes: [], delivered: delivered([sent(many)]), draft: [] });
    expect(entries).toHaveLength(14);
    expect(shownEntries(entries, 1280).map((entry) => entry.media.name)).toEqual(many.slice(0, 11).map((entry) => entry.name));
    expect(shownEntries(entries, 600)).toHaveLength(11);
    expect(shownEntries(entries, 599).map((entry) => entry.media.name)).toEqual(['File 0', 'File 1', 'File 2']);
  });

  it.each([
    { name: 'the next free entry after the chosen one', marks: ['chat', 'draft', 'free', 'free'], chosen: 1, next: 2 },
    { name: 'going round past the end', marks: ['free', 'chat', 'free', 'draft'], chosen: 3, next: 0 },
    { name: 'past delivered and drafted entries', marks: ['draft', 'free', 'chat', 'draft'], chosen: 3, next: 1 },
    { name: 'the first when nothing is free', marks: ['chat', 'draft', 'chat'], chosen: 1, next: 0 },
  ])('after a commit preselects $name', ({ marks, chosen, next }) => {
    const entries = marks.map((mark) => ({ inDraft: mark === 'draft', inChat: mark === 'chat' }));
    expect(nextSelectable(entries, chosen)).toBe(next);
  });
});
