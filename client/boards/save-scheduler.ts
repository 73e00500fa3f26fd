// The board's autosave: a save 700 ms after the last change, a pending one written at once when
// the page goes away, and turn lifecycles that follow the save's result.
import type { TurnLifecycle } from '../model/turn.ts';
import type { VerevuruzItem } from '../model/workspace.ts';

export const BOARD_SAVE_DELAY_MS = 700;

/** The two timer calls the scheduler needs; the page's own in use, a controlled clock in tests. */
export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const pageTimers: Timers = {
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** "timer": the debounce ran out; "flush": the page is going away and cannot wait. */
export type SaveReason = 'timer' | 'flush';

export interface SaveScheduler {
  /** (Re)starts the countdown; a pending save is replaced, not doubled. */
  schedule(): void;
  /** Runs a pending save now. Does nothing when none is pending. */
  flush(): void;
  isPending(): boolean;
  /** Forgets a pending save without running it. */
  cancel(): void;
}

export function createSaveScheduler(
  save: (reason: SaveReason) => void,
  timers: Timers = pageTimers,
  delayMs: number = BOARD_SAVE_DELAY_MS,
): SaveScheduler {
  let handle: unknown = null;
  let pending = false;
  const clear = () => {
    if (pending) timers.clearTimeout(handle);
    handle = null;
    pending = false;
  };
  return {
    schedule() {
      clear();
      pending = true;
      handle = timers.setTimeout(() => {
        handle = null;
        pending = false;
        save('timer');
      }, delayMs);
    },
    flush() {
      if (!pending) return;
      clear();
      save('flush');
    },
    isPending: () => pending,
    cancel: clear,
  };
}

const inFlight = (item: VerevuruzItem): boolean =>
  typeof item.turnId === 'string' && (item.lifecycle === 'queued' || item.lifecycle === 'sending');

/** Marks every queued or sending turn item "sending"; returns the new items and those turns' item ids. */
export function markTurnsSending(items: readonly VerevuruzItem[]): { items: VerevuruzItem[]; itemIds: string[] } {
  const itemIds: string[] = [];
  const next = items.map((item) => {
    if (!inFlight(item)) return item;
    itemIds.push(item.id);
    return item.lifecycle === 'sending' ? item : { ...item, lifecycle: 'sending' as const };
  });
  return { items: next, itemIds };
}

/**
 * After the save: each marked turn still "sending" becomes "stored" or "failed". A turn the user
 * cancelled (or retried) in the meantime keeps what it became.
 */
export function settleTurns(
  items: readonly VerevuruzItem[],
  itemIds: readonly string[],
  ok: boolean,
): { items: VerevuruzItem[]; settled: { workspaceId: string; turnId: string; lifecycle: TurnLifecycle }[] } {
  const marked = new Set(itemIds);
  const lifecycle: TurnLifecycle = ok ? 'stored' : 'failed';
  const settled: { workspaceId: string; turnId: string; lifecycle: TurnLifecycle }[] = [];
  const next = items.map((item) => {
    if (!marked.has(item.id) || item.lifecycle !== 'sending') return item;
    settled.push({ workspaceId: item.workspaceId, turnId: item.turnId ?? item.id, lifecycle });
    return { ...item, lifecycle };
  });
  return { items: next, settled };
}

/** What the autosave reads and writes. */
export interface AutosaveDeps<State> {
  getItems(): readonly VerevuruzItem[];
  setItems(items: VerevuruzItem[]): void;
  /** The state to persist, read after the lifecycle marking. */
  snapshot(): State;
  /** Strips temporary workspaces and saves; `ok` false when the write failed. */
  persist(state: State): Promise<{ ok: boolean }>;
  /** Best effort: a failure is ignored. */
  updateTurnLifecycle(workspaceId: string, turnId: string, lifecycle: TurnLifecycle): Promise<void>;
  timers?: Timers;
  delayMs?: number;
}

export interface Autosave extends SaveScheduler {
  /** Resolves when the saves started so far have settled. */
  idle(): Promise<void>;
}

export function createAutosave<State>(deps: AutosaveDeps<State>): Autosave {
  let running: Promise<void> = Promise.resolve();

  const run = async (reason: SaveReason): Promise<void> => {
    if (reason === 'flush') {
      await deps.persist(deps.snapshot()).catch(() => ({ ok: false }));
      return;
    }
    const marked = markTurnsSending(deps.getItems());
    if (marked.itemIds.length > 0) deps.setItems(marked.items);
    const result = await deps.persist(deps.snapshot()).catch(() => ({ ok: false }));
    if (marked.itemIds.length === 0) return;
    const settled = settleTurns(deps.getItems(), marked.itemIds, result.ok);
    if (settled.settled.length === 0) return;
    deps.setItems(settled.items);
    for (const turn of settled.settled) {
      // Best effort, each on its own: one that throws at once must not cost the others theirs.
      void Promise.resolve()
        .then(() => deps.updateTurnLifecycle(turn.workspaceId, turn.turnId, turn.lifecycle))
        .catch(() => undefined);
    }
  };
  // The saves form one chain; a save that throws must not leave it rejected, or no later save
  // would ever run again.
  const settle = (reason: SaveReason): Promise<void> => run(reason).catch(() => undefined);

  const scheduler = createSaveScheduler(
    (reason) => {
      // A flush cannot wait behind a save still in flight: the page may be gone by then.
      running =
        reason === 'flush' ? Promise.all([running, settle(reason)]).then(() => undefined) : running.then(() => settle(reason));
    },
    deps.timers,
    deps.delayMs,
  );
  return { ...scheduler, idle: () => running };
}
