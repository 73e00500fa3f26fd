// The composer's media library for the shown conversation: the catalog of what it already holds,
// the browser's phase (which the scene owner reads) and what choosing an entry does to the draft.
import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { deliveredMedia, libraryCatalog, nextSelectable, shownEntries, type LibraryEntry } from '../../../boards/media-library/catalog.ts';
import type { SavedNoteList } from '../../../boards/media-library/saved-notes.ts';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { MediaRef } from '../../../model/media.ts';
import type { DraftAttachment } from '../model/draft-saver.ts';
import { nextFrame, pageTimers, prefersReducedMotion } from '../platform/motion.browser.ts';
import { createLibraryMenu, isLibraryKey, type LibraryMenuState } from './library-menu.ts';

export interface MediaLibraryOptions {
  conversationId: string;
  objects: readonly ConversationObject[];
  notes: SavedNoteList;
  /** The draft's attachments now; null until the draft has loaded. */
  draftAttachments: readonly DraftAttachment[] | null;
  addToDraft(media: MediaRef): void;
  windowWidth: number;
  /** Switches the window to the Library tab; null outside a main window. */
  openLibraryTab: (() => void) | null;
  /** Whether the scene is free for the browser now; a flying message or an open view keeps it. */
  canOpen(): boolean;
  /** Tells the window the browser is open, so the frame takes the whole width meanwhile. */
  onOpenChange?(open: boolean): void;
  focusComposer(): void;
}

export interface MediaLibrary {
  state: LibraryMenuState;
  /** The entries the browser shows; the slot after them opens the whole library. */
  entries: readonly LibraryEntry[];
  open(trigger: HTMLElement | null): void;
  close(returnFocus: boolean): void;
  onKey(event: KeyboardEvent | React.KeyboardEvent): void;
  choose(slot: number): void;
  select(slot: number): void;
}

export function useMediaLibrary(options: MediaLibraryOptions): MediaLibrary {
  const { conversationId, objects, notes, draftAttachments, windowWidth } = options;
  const menu = useMemo(() => createLibraryMenu({ timers: pageTimers, frames: { request: nextFrame }, reducedMotion: prefersReducedMotion }), []);
  useEffect(() => () => menu.dispose(), [menu]);
  const state = useSyncExternalStore(menu.subscribe, menu.getSnapshot);

  useEffect(() => notes.load(), [notes]);
  const savedNotes = useSyncExternalStore(notes.subscribe, notes.list);
  const delivered = useMemo(() => deliveredMedia(objects), [objects]);
  const entries = useMemo(
    () => shownEntries(libraryCatalog({ conversationId, notes: savedNotes, delivered, draft: draftAttachments ?? [] }), windowWidth),
    [conversationId, savedNotes, delivered, draftAttachments, windowWidth],
  );

  const latest = useRef({ options, entries });
  latest.current = { options, entries };
  const trigger = useRef<HTMLElement | null>(null);

  // Another conversation starts from its first entry, with the browser closed.
  useEffect(() => menu.reset(), [menu, conversationId]);

  const open = state.phase !== 'closed';
  const { onOpenChange } = options;
  useEffect(() => {
    onOpenChange?.(open);
  }, [onOpenChange, open]);
  useEffect(() => () => onOpenChange?.(false), [onOpenChange]);

  const close = useCallback(
    (returnFocus: boolean) => {
      menu.close();
      if (!returnFocus) return;
      const element = trigger.current;
      if (element?.isConnected) element.focus();
      else latest.current.options.focusComposer();
    },
    [menu],
  );

  const choose = useCallback(
    (slot: number) => {
      const { entries: shown, options: current } = latest.current;
      if (slot === shown.length) {
        menu.close();
        current.openLibraryTab?.();
        return;
      }
      const chosen = shown[slot];
      if (!chosen || chosen.inDraft) return;
      menu.choose(slot, () => {
        // What holds at the frame the entry joins, not what held at the press.
        const { entries: now, options: then } = latest.current;
        const index = now.findIndex((entry) => entry.media.id === chosen.media.id);
        const entry = now[index];
        if (!entry || entry.inDraft || then.draftAttachments === null || then.conversationId !== conversationId) return null;
        then.addToDraft(entry.media);
        then.focusComposer();
        return nextSelectable(now.map((candidate, at) => (at === index ? { ...candidate, inDraft: true } : candidate)), index);
      });
    },
    [menu, conversationId],
  );

  const onKey = useCallback(
    (event: KeyboardEvent | React.KeyboardEvent) => {
      const slots = latest.current.entries.length + 1;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        close(true);
      } else if (isLibraryKey(event.key)) {
        event.preventDefault();
        menu.move(event.key, slots);
      } else if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault();
        choose(menu.getSnapshot().selected);
      }
    },
    [menu, close, choose],
  );

  return {
    state,
    entries,
    open(element) {
      trigger.current = element;
      // Refused, the focus stays with the button that asked rather than with the menu it came from.
      if (!latest.current.options.canOpen()) {
        element?.focus();
        return;
      }
      menu.open(latest.current.entries.length + 1);
    },
    close,
    onKey,
    choose,
    select: (slot) => menu.select(slot),
  };
}
