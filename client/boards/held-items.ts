// Items this window is in the middle of writing (a running reply's message and answer) and that
// another window's saved snapshot must not replace: that snapshot was taken before this window's
// latest writes, so its copy of them is older or missing. A hold lasts while its writer runs, and
// after it lets go until a save of this window's board has carried the last state away.
import type { VerevuruzItem } from '../model/workspace.ts';

export interface HeldItems {
  /** Holds the items until the returned release (calling it twice changes nothing). */
  hold(ids: readonly string[]): () => void;
  /**
   * A save of the board's state begins; returns its end. Items let go of before it began stop
   * being held when it ends, whatever its result: this window's record is then the newer one.
   */
  beginSave(): () => void;
  has(id: string): boolean;
}

export function createHeldItems(): HeldItems {
  const holds = new Map<string, number>();
  // Items let go of, with the moment they were: still held until a later save has ended.
  const leaving = new Map<string, number>();
  let clock = 0;

  return {
    hold(ids) {
      const held = [...new Set(ids)];
      for (const id of held) holds.set(id, (holds.get(id) ?? 0) + 1);
      let released = false;
      return () => {
        if (released) return;
        released = true;
        clock += 1;
        for (const id of held) {
          const count = (holds.get(id) ?? 1) - 1;
          if (count > 0) holds.set(id, count);
          else holds.delete(id);
          leaving.set(id, clock);
        }
      };
    },
    beginSave() {
      clock += 1;
      const began = clock;
      return () => {
        for (const [id, at] of leaving) if (at < began) leaving.delete(id);
      };
    },
    has: (id) => holds.has(id) || leaving.has(id),
  };
}

/**
 * Another window's items, with this window's own copy of every held item in place of the remote
 * one; a held item the remote board lacks is kept after the remote items.
 */
export function mergeHeldItems(
  remote: readonly VerevuruzItem[],
  local: readonly VerevuruzItem[],
  held: Pick<HeldItems, 'has'>,
): VerevuruzItem[] {
  const own = new Map(local.filter((item) => held.has(item.id)).map((item) => [item.id, item]));
  if (own.size === 0) return [...remote];
  const merged = remote.map((item) => own.get(item.id) ?? item);
  const arrived = new Set(remote.map((item) => item.id));
  for (const item of own.values()) if (!arrived.has(item.id)) merged.push(item);
  return merged;
}
