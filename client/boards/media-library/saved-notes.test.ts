import { describe, expect, it } from 'vitest';
import { createMemoryAdapter } from '../../store/memory-adapter.ts';
import { savedNote } from './saved-note.ts';
import { createSavedNoteLists, type NoteStore } from './saved-notes.ts';

const note = (text: string, minute: number) => savedNote(text, `Note ${minute}`, 'chat-ward', Date.UTC(2027, 0, 1, 9, minute), () => 0.25);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const names = (list: { list(): readonly { name: string }[] }) => list.list().map((entry) => entry.name);

/** A store whose reads are counted and can be held back until the test lets them through. */
function heldStore(store: NoteStore) {
  let reads = 0;
  let release: () => void = () => undefined;
  const gate = new Promise<void>((resolve) => (release = resolve));
  return {
    reads: () => reads,
    release,
    store: {
      async listLibraryEntries() {
        reads += 1;
        await gate;
        return store.listLibraryEntries();
      },
      saveLibraryEntry: (entry) => store.saveLibraryEntry(entry),
    } satisfies NoteStore,
  };
}

describe('saved notes per store', () => {
  it('reads a store once and merges what it holds with what was saved meanwhile, newest first', async () => {
    const memory = createMemoryAdapter();
    await memory.saveLibraryEntry(note('Stored earlier', 1));
    await memory.saveLibraryEntry(note('Stored later', 3));
    const held = heldStore(memory);
    const lists = createSavedNoteLists();
    const list = lists.listFor(held.store);
    list.load();
    // Saved while the read is still out: listed at once, and not listed twice once the read lands.
    await list.save(note('Saved now', 5));
    expect(names(list)).toEqual(['Note 5']);
    held.release();
    await settle();
    expect(names(list)).toEqual(['Note 5', 'Note 3', 'Note 1']);
    list.load();
    expect(lists.listFor(held.store)).toBe(list);
    expect(held.reads()).toBe(1);
    // Another store has its own list.
    expect(names(lists.listFor(createMemoryAdapter()))).toEqual([]);
  });

  it('lists a note whose store write failed, and reports the failure', async () => {
    // A fake store: a refused write cannot be caused in the memory adapter.
    const refusing: NoteStore = { listLibraryEntries: async () => [], saveLibraryEntry: async () => Promise.reject(new Error('quota')) };
    const list = createSavedNoteLists().listFor(refusing);
    expect(await list.save(note('Kept in the list', 2))).toBe(false);
    expect(names(list)).toEqual(['Note 2']);
  });

  it('reads stored entries field by field and drops the ones without an id', async () => {
    const memory = createMemoryAdapter();
    await memory.saveLibraryEntry({ id: 'saved-a', savedAt: '2027-01-01T09:00:00.000Z', text: 'Only   the\ntext', name: 7 });
    await memory.saveLibraryEntry({ id: '', savedAt: '2027-01-01T09:01:00.000Z', name: 'No id' });
    const list = createSavedNoteLists().listFor(memory);
    list.load();
    await settle();
    expect(list.list()).toEqual([
      { id: 'saved-a', savedAt: '2027-01-01T09:00:00.000Z', text: 'Only   the\ntext', name: 'Saved message', detail: 'Only the text', sourceWorkspaceId: '' },
    ]);
  });

  it('empties on clear, ignores a read that was out at the time, and reads again when next asked', async () => {
    const memory = createMemoryAdapter();
    await memory.saveLibraryEntry(note('Before the clear', 1));
    const held = heldStore(memory);
    const list = createSavedNoteLists().listFor(held.store);
    list.load();
    list.clear();
    await memory.clearNow();
    held.release();
    await settle();
    expect(names(list)).toEqual([]);
    await memory.saveLibraryEntry(note('After the clear', 2));
    list.load();
    await settle();
    expect(names(list)).toEqual(['Note 2']);
    expect(held.reads()).toBe(2);
  });
});
