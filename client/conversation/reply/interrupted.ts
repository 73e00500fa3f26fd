// Replies shown as pending or streaming that this window is not running. One that another window
// runs is left alone until that window lets go of it. Then, or at once when no window runs it, the
// store decides: a final write that landed (the board saved after it never did) is taken over,
// and a reply that ended without one (a quit, a crash, a closed window) becomes stopped, keeping
// what it showed, so that it can be regenerated.
import type { Generation } from '../../model/turn.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { isoTime } from '../../model/ids.ts';
import type { ReplyBoard, ReplyLiveness, ReplyStore } from './deps.ts';
import { previousTextOf, turnLabel } from './turn-records.ts';

/** Why a reply a quit or a crash left unfinished shows as stopped. */
export const INTERRUPTED_REASON = 'The reply was interrupted before it finished.';

export interface InterruptedRepliesDeps {
  board: ReplyBoard;
  storeFor(conversationId: string): ReplyStore;
  now(): number;
  liveness?: ReplyLiveness | null | undefined;
  runsHere(turnId: string): boolean;
}

export interface InterruptedReplies {
  /** Settles, or waits to settle, every unfinished reply of the conversation not running here. */
  review(conversationId: string): void;
  /** Gives up the waits still under way. */
  dispose(): void;
}

const unfinished = (generation: Generation | undefined): boolean =>
  generation?.status === 'pending' || generation?.status === 'streaming';

const ignore = () => undefined;

const settleAtOnce = (_turnId: string, settle: () => Promise<void>) => {
  void settle();
  return ignore;
};

export function createInterruptedReplies(deps: InterruptedRepliesDeps): InterruptedReplies {
  const whenUnheld = deps.liveness?.whenUnheld.bind(deps.liveness) ?? settleAtOnce;
  const waits = new Map<string, () => void>();
  const turnIdOf = (item: VerevuruzItem) => item.turnId ?? item.id;
  const current = (itemId: string) => deps.board.items().find((item) => item.id === itemId) ?? null;

  async function settle(conversationId: string, itemId: string, turnId: string): Promise<void> {
    const store = deps.storeFor(conversationId);
    const stored = await store.loadWorkspace(conversationId).then(
      (loaded) => loaded.turns.find((turn) => turn.id === turnId) ?? null,
      () => null,
    );
    const item = current(itemId);
    if (!item || !unfinished(item.generation) || deps.runsHere(turnId)) return;
    if (stored?.generation && !unfinished(stored.generation)) {
      const content = previousTextOf(stored.blocks);
      const label = turnLabel(content);
      // Written by the window that ran the reply, whose own save carries it; taken over here
      // without a save of this window's own, which would race that one.
      const adopt = deps.board.applyRemoteItem ?? deps.board.patchItem;
      adopt(itemId, { generation: stored.generation, blocks: stored.blocks, content, name: label, title: label, lifecycle: 'stored' });
      return;
    }
    const generation: Generation = {
      status: 'stopped',
      reason: INTERRUPTED_REASON,
      startedAt: item.generation!.startedAt,
      completedAt: isoTime(deps.now()),
    };
    deps.board.patchItem(itemId, { generation });
    await store.updateTurnGeneration(turnId, generation).catch(ignore);
  }

  return {
    review(conversationId) {
      for (const item of deps.board.items()) {
        if (item.workspaceId !== conversationId || !unfinished(item.generation)) continue;
        const turnId = turnIdOf(item);
        if (deps.runsHere(turnId) || waits.has(turnId)) continue;
        let over = false;
        const cancel = whenUnheld(turnId, () =>
          settle(conversationId, item.id, turnId).finally(() => {
            over = true;
            waits.delete(turnId);
          }),
        );
        if (!over) waits.set(turnId, cancel);
      }
    },
    dispose() {
      for (const cancel of waits.values()) cancel();
      waits.clear();
    },
  };
}
