// Which thread items are selected for comparison, and which card of each item carries the select
// control. Rows read one boolean each, so a change redraws only the rows it touches.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { carriesSource, selectionKey } from './digest.ts';

export interface ThreadSelection {
  subscribe(listener: () => void): () => void;
  /** The selected item keys, in the order they were selected; a new array on every change. */
  getSnapshot(): readonly string[];
  isSelected(key: string): boolean;
  /** Whether this display object is the one of its item that offers the select control. */
  offersControl(objectId: string): boolean;
  /** Whether the item carries an evidence source, the only kind of item that can be selected. */
  selectable(key: string): boolean;
  toggle(key: string): void;
  clear(): void;
  /** The thread's objects changed: items that left it leave the selection. */
  setObjects(objects: readonly ConversationObject[]): void;
}

export function createThreadSelection(): ThreadSelection {
  let selected: readonly string[] = [];
  let controls = new Set<string>();
  let keys = new Set<string>();
  const listeners = new Set<() => void>();
  const notify = () => {
    for (const listener of [...listeners]) listener();
  };
  const set = (next: readonly string[]) => {
    if (next.length === selected.length && next.every((key, index) => key === selected[index])) return;
    selected = next;
    notify();
  };
  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getSnapshot: () => selected,
    isSelected: (key) => selected.includes(key),
    offersControl: (objectId) => controls.has(objectId),
    selectable: (key) => keys.has(key),
    toggle: (key) => set(selected.includes(key) ? selected.filter((candidate) => candidate !== key) : [...selected, key]),
    clear: () => set([]),
    setObjects(objects) {
      const present = new Set(objects.map(selectionKey));
      const owners = new Set<string>();
      const owned = new Set<string>();
      for (const object of objects) {
        const key = selectionKey(object);
        if (!carriesSource(object) || owned.has(key)) continue;
        owned.add(key);
        owners.add(object.id);
      }
      const changed = owners.size !== controls.size || [...owners].some((id) => !controls.has(id));
      controls = owners;
      keys = owned;
      const kept = selected.filter((key) => present.has(key));
      if (kept.length !== selected.length) set(kept);
      else if (changed) notify();
    },
  };
}
