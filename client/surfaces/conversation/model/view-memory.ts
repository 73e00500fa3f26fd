// What the surface remembers of each conversation while the page lives: where the thread was,
// whether it followed, what the user was reading, and the count of turns that arrived meanwhile.
import type { Anchor, FollowState } from './follow.ts';
import { initialFollow } from './follow.ts';

export interface ConversationView {
  scrollTop: number;
  follow: FollowState;
  anchor: Anchor | null;
}

export interface ViewMemory {
  recall(conversationId: string): ConversationView;
  remember(conversationId: string, view: ConversationView): void;
}

export function createViewMemory(): ViewMemory {
  const views = new Map<string, ConversationView>();
  return {
    recall: (id) => views.get(id) ?? { scrollTop: 0, follow: initialFollow, anchor: null },
    remember: (id, view) => void views.set(id, view),
  };
}

/** Where a returning conversation scrolls to: a held one to its anchor, a following one to its end. */
export function returnScroll(view: ConversationView, anchorTop: number | null, maxScroll: number): number {
  if (view.follow.mode === 'following') return Math.max(0, maxScroll);
  if (view.anchor && anchorTop !== null) return Math.min(Math.max(0, anchorTop - view.anchor.offset), Math.max(0, maxScroll));
  return Math.min(Math.max(0, view.scrollTop), Math.max(0, maxScroll));
}
