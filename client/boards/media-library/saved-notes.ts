// The saved notes of each store, as the library lists them: read from the store the first time a
// store is asked for, merged by id with what was saved meanwhile, newest first. A note is listed
// the moment it is saved; whether the store then keeps it does not change the list.
import { noteDetail, SAVED_MESSAGE, type SavedNote } from './saved-note.ts';

/** The part of a store adapter the notes need; its entries are read field by field. */
export interface NoteStore {
  listLibraryEntries(): Promise<readonly { id: string; [field: string]: unknown }[]>;
  saveLibraryEntry(entry: SavedNote): Promise<void>;
}

export interface SavedNoteList {
  list(): readonly SavedNote[];
  subscribe(listener: () => void): () => void;
  /** Reads the store's notes once; later calls do nothing. */
  load(): void;
  /** Lists the note at once, then stores it; false when the store refused it. */
  save(note: SavedNote): Promise<boolean>;
  /** Forgets every note (the store was emptied), and reads the store again when next asked. */
  clear(): void;
}

export interface SavedNoteLists {
  listFor(store: NoteStore): SavedNoteList;
}

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

/** A stored entry as a note, or null when it cannot be one. */
export function readSavedNote(entry: { id: string; [field: string]: unknown }): SavedNote | null {
  if (typeof entry.id !== 'string' || entry.id === '') return null;
  const body = text(entry.text) ?? '';
  const name = text(entry.name);
  return {
    ...entry,
    id: entry.id,
    name: name !== null && name.trim() !== '' ? name : SAVED_MESSAGE,
    detail: text(entry.detail) ?? noteDetail(body),
    text: body,
    sourceWorkspaceId: text(entry.sourceWorkspaceId) ?? '',
    savedAt: text(entry.savedAt) ?? '',
  };
}

const newestFirst = (notes: readonly SavedNote[]): SavedNote[] =>
  [...notes].sort((a, b) => (a.savedAt < b.savedAt ? 1 : a.savedAt > b.savedAt ? -1 : 0));

export function createSavedNoteList(store: NoteStore): SavedNoteList {
  let notes: readonly SavedNote[] = Object.freeze([]);
  let loaded = false;
  // A read that was running when the list was cleared belongs to the store as it was.
  let epoch = 0;
  const listeners = new Set<() => void>();
  const changed = (next: readonly SavedNote[]) => {
    notes = Object.freeze(newestFirst(next));
    for (const listener of [...listeners]) listener();
  };

  return {
    list: () => notes,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    load() {
      if (loaded) return;
      loaded = true;
      const started = epoch;
      store.listLibraryEntries().then(
        (entries) => {
          if (started !== epoch) return;
          const known = new Set(notes.map((note) => note.id));
          const read = entries.map(readSavedNote).filter((note): note is SavedNote => note !== null && !known.has(note.id));
          if (read.length > 0) changed([...notes, ...read]);
        },
        // An unreadable store lists what was saved in this run.
        () => undefined,
      );
    },
    async save(note) {
      changed([note, ...notes.filter((entry) => entry.id !== note.id)]);
      try {
        await store.saveLibraryEntry(note);
        return true;
      } catch {
        return false;
      }
    },
    clear() {
      epoch += 1;
      loaded = false;
      changed([]);
    },
  };
}

/** One list per store, made when first asked for; the store object is the key. */
export function createSavedNoteLists(): SavedNoteLists {
  const lists = new WeakMap<NoteStore, SavedNoteList>();
  return {
    listFor(store) {
      let list = lists.get(store);
      if (!list) {
        list = createSavedNoteList(store);
        lists.set(store, list);
      }
      return list;
    },
  };
}
