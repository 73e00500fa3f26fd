// The thread's display items for one conversation: the reply flow's display rules (order, folded
// failures, the newest fault) over a projection that keeps unchanged items' objects, so a change
// to one turn redraws one row.
import { conversationDisplay } from '../../../conversation/reply/failures.ts';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { projectTurnItem } from '../../../conversation/turns/projection.ts';
import type { VerevuruzItem } from '../../../model/workspace.ts';

export function threadObjects(
  items: readonly VerevuruzItem[],
  conversationId: string,
  placingTurnId: string | null = null,
  project: (item: VerevuruzItem) => ConversationObject[] = projectTurnItem,
): ConversationObject[] {
  return conversationDisplay(
    items.filter((item) => item.workspaceId === conversationId),
    { placingTurnId, project },
  );
}

/** A projection that hands back the same objects for an item that did not change. */
export function cachedProjection(): (item: VerevuruzItem) => ConversationObject[] {
  const cache = new WeakMap<VerevuruzItem, ConversationObject[]>();
  return (item) => {
    let objects = cache.get(item);
    if (!objects) {
      objects = projectTurnItem(item);
      cache.set(item, objects);
    }
    return objects;
  };
}
