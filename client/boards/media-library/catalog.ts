// What the composer's media library offers for one conversation: its saved notes, newest first,
// then every media object the conversation already holds, offered again as a new generation of
// the same library resource, then the built-in resources (this build has none). One entry per
// resource: the first one met is kept.
import type { ConversationObject } from '../../conversation/turns/projection.ts';
import type { MediaRef } from '../../model/media.ts';
import type { SavedNote } from './saved-note.ts';

export const LIBRARY_ITEM_PREFIX = 'library-item:';
export const LIBRARY_ACTUAL_PREFIX = 'library-actual:';
export const NOTE_KIND = 'NOTE';

/** Entries shown in the menu; a narrow window shows fewer. */
export const SHOWN_ENTRIES = 11;
export const SHOWN_ENTRIES_NARROW = 3;
export const NARROW_WINDOW = 600;

export type LibrarySource = 'note' | 'chat' | 'built-in';

export interface LibraryEntry {
  /** What joins the draft when the entry is chosen. */
  media: MediaRef;
  resourceId: string;
  source: LibrarySource;
  inDraft: boolean;
  /** Already delivered in the conversation. */
  inChat: boolean;
  /** How the option is announced. */
  label: string;
}

export interface CatalogInput {
  conversationId: string;
  /** Every saved note of the store; only this conversation's are offered. */
  notes: readonly SavedNote[];
  /** The media the conversation's thread shows, in thread order. */
  delivered: readonly MediaRef[];
  /** The composer draft's attachments. */
  draft: readonly Pick<MediaRef, 'id' | 'resourceId'>[];
  builtIn?: readonly MediaRef[];
}

/** The library resource a media object belongs to within a conversation. */
export function libraryResourceId(conversationId: string, media: Pick<MediaRef, 'id' | 'resourceId'>): string {
  if (typeof media.resourceId === 'string' && media.resourceId.startsWith(LIBRARY_ITEM_PREFIX)) return media.resourceId;
  return `${LIBRARY_ITEM_PREFIX}${conversationId}:${media.id}`;
}

/** The media the thread shows, in its order: each media object of the conversation's turns. */
export function deliveredMedia(objects: readonly Pick<ConversationObject, 'blocks' | 'conversationProjection'>[]): MediaRef[] {
  const media: MediaRef[] = [];
  for (const object of objects) {
    if (object.conversationProjection.kind !== 'media') continue;
    for (const block of object.blocks ?? []) if (block.type === 'media') media.push(block.media);
  }
  return media;
}

/** One more than the highest generation delivered for the resource; 0 when none carries one. */
export function nextGeneration(conversationId: string, resourceId: string, delivered: readonly MediaRef[]): number {
  let highest = -1;
  for (const media of delivered) {
    if (libraryResourceId(conversationId, media) !== resourceId) continue;
    if (typeof media.generation === 'number' && Number.isInteger(media.generation)) highest = Math.max(highest, media.generation);
  }
  return highest + 1;
}

export function noteMedia(conversationId: string, note: SavedNote): MediaRef {
  return {
    id: note.id,
    type: 'file',
    url: '',
    name: note.name,
    detail: note.detail,
    origin: 'library',
    kind: NOTE_KIND,
    resourceId: libraryResourceId(conversationId, { id: note.id }),
  };
}

export function entryLabel(media: Pick<MediaRef, 'name' | 'detail'>, inDraft: boolean, inChat: boolean): string {
  return `${media.name}: ${media.detail}${inDraft ? ' · in draft' : inChat ? ' · in chat' : ''}`;
}

export function libraryCatalog(input: CatalogInput): LibraryEntry[] {
  const { conversationId, delivered } = input;
  const resourceOf = (media: Pick<MediaRef, 'id' | 'resourceId'>) => libraryResourceId(conversationId, media);
  const draftIds = new Set(input.draft.map((media) => media.id));
  const draftResources = new Set(input.draft.map(resourceOf));
  const deliveredResources = new Set(delivered.map(resourceOf));
  const seen = new Set<string>();
  const entries: LibraryEntry[] = [];

  const offer = (media: MediaRef, source: LibrarySource) => {
    const resourceId = media.resourceId ?? resourceOf(media);
    if (seen.has(resourceId)) return;
    seen.add(resourceId);
    const inDraft = draftIds.has(media.id) || draftResources.has(resourceId);
    const inChat = source === 'chat' || deliveredResources.has(resourceId);
    entries.push({ media, resourceId, source, inDraft, inChat, label: entryLabel(media, inDraft, inChat) });
  };

  const notes = input.notes.filter((note) => note.sourceWorkspaceId === conversationId);
  for (const note of [...notes].sort((a, b) => (a.savedAt < b.savedAt ? 1 : a.savedAt > b.savedAt ? -1 : 0))) {
    offer(noteMedia(conversationId, note), 'note');
  }
  for (const media of delivered) {
    const resourceId = resourceOf(media);
    if (seen.has(resourceId)) continue;
    const generation = nextGeneration(conversationId, resourceId, delivered);
    offer({ ...media, id: `${LIBRARY_ACTUAL_PREFIX}${conversationId}:${resourceId}:g${generation}`, resourceId, generation }, 'chat');
  }
  for (const media of input.builtIn ?? []) offer(media, 'built-in');
  return entries;
}

/** The entries the menu shows in a window of this width. */
export function shownEntries<T>(entries: readonly T[], windowWidth: number): T[] {
  return entries.slice(0, windowWidth < NARROW_WINDOW ? SHOWN_ENTRIES_NARROW : SHOWN_ENTRIES);
}

/**
 * Where the selection rests after `chosen` joined the draft: the next entry after it, going round,
 * that is neither in the draft nor delivered; else the first.
 */
export function nextSelectable(entries: readonly Pick<LibraryEntry, 'inDraft' | 'inChat'>[], chosen: number): number {
  for (let step = 1; step <= entries.length; step += 1) {
    const index = (chosen + step) % entries.length;
    const entry = entries[index];
    if (entry && !entry.inDraft && !entry.inChat) return index;
  }
  return 0;
}
