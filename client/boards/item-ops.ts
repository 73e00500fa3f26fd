// Operations on the flat item list. Each returns a new list and leaves the one it was given alone.
import { orderTurns } from '../conversation/turns/ordering.ts';
import { isoTime } from '../model/ids.ts';
import type { FeelingTag, Reaction, VerevuruzItem } from '../model/workspace.ts';
import { DELETED_SPACE_ID } from '../model/workspace-ids.ts';

/** The window event through which widgets and link or video cards patch their own item. */
export const WIDGET_UPDATE_EVENT = 'pocketparley:widget-update';

export interface WidgetUpdateDetail {
  id: string;
  patch: Partial<VerevuruzItem>;
}

export type ItemPatch = Partial<Omit<VerevuruzItem, 'id'>>;

/** Shallow merge. The id names the item and is never patched. */
export function updateItem(items: readonly VerevuruzItem[], id: string, patch: ItemPatch): VerevuruzItem[] {
  return items.map((item) => (item.id === id ? { ...item, ...patch, id: item.id } : item));
}

export function toggleTagPatch(item: Pick<VerevuruzItem, 'tags'>, tag: FeelingTag): ItemPatch {
  const tags = item.tags ?? [];
  return { tags: tags.includes(tag) ? tags.filter((candidate) => candidate !== tag) : [...tags, tag] };
}

/** Choosing the current reaction clears it, as does "clear". */
export function reactionPatch(item: Pick<VerevuruzItem, 'assignedTo'>, choice: Reaction | 'clear'): ItemPatch {
  if (choice === 'clear' || item.assignedTo === choice) return { assignedTo: null };
  return { assignedTo: choice };
}

export interface SoftDeletion {
  items: VerevuruzItem[];
  /** Items moved to the Deleted space (listed ones and the cards stacked on them). */
  deletedIds: string[];
  /** Widgets that were parked instead. */
  parkedIds: string[];
}

/**
 * Widgets are parked where they are; every other listed item, and every card stacked on one,
 * goes to the Deleted space remembering where it came from.
 */
export function softDeleteItems(items: readonly VerevuruzItem[], ids: readonly string[], now: number): SoftDeletion {
  const listed = new Set(ids);
  const deletedAt = isoTime(now);
  const deletedIds: string[] = [];
  const parkedIds: string[] = [];
  const next = items.map((item) => {
    if (listed.has(item.id) && item.type === 'widget') {
      parkedIds.push(item.id);
      return { ...item, isIdle: true };
    }
    if (listed.has(item.id) || (item.stackParentId !== undefined && listed.has(item.stackParentId))) {
      deletedIds.push(item.id);
      return {
        ...item,
        workspaceId: DELETED_SPACE_ID,
        previousWorkspaceId: item.previousWorkspaceId ?? item.workspaceId,
        deletedAt,
      };
    }
    return item;
  });
  return { items: next, deletedIds, parkedIds };
}

export function moveItems(items: readonly VerevuruzItem[], ids: readonly string[], workspaceId: string): VerevuruzItem[] {
  const listed = new Set(ids);
  return items.map((item) => (listed.has(item.id) ? { ...item, workspaceId } : item));
}

export function unparkWidget(items: readonly VerevuruzItem[], id: string): VerevuruzItem[] {
  return updateItem(items, id, { isIdle: false });
}

/** The detail of a widget-update event, or null when it lacks an id or a patch. */
export function readWidgetUpdate(detail: unknown): WidgetUpdateDetail | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const { id, patch } = detail as { id?: unknown; patch?: unknown };
  if (typeof id !== 'string' || id === '') return null;
  if (typeof patch !== 'object' || patch === null || Array.isArray(patch)) return null;
  return { id, patch: patch as Partial<VerevuruzItem> };
}

export function applyWidgetUpdate(items: readonly VerevuruzItem[], detail: unknown): VerevuruzItem[] | null {
  const update = readWidgetUpdate(detail);
  if (!update || !items.some((item) => item.id === update.id)) return null;
  return updateItem(items, update.id, update.patch);
}

/** Parked widgets and templates are kept but never laid out or counted. */
export function isLaidOut(item: Pick<VerevuruzItem, 'isIdle' | 'isTemplate'>): boolean {
  return item.isIdle !== true && item.isTemplate !== true;
}

export interface ConversationSummary {
  count: number;
  lastItem: VerevuruzItem | null;
}

export function conversationSummary(items: readonly VerevuruzItem[], workspaceId: string): ConversationSummary {
  const held = orderTurns(items.filter((item) => item.workspaceId === workspaceId && isLaidOut(item)));
  return { count: held.length, lastItem: held[held.length - 1] ?? null };
}

/** Keeps the first template of each kind on each workspace. */
export function dedupeTemplates(items: readonly VerevuruzItem[]): VerevuruzItem[] {
  const seen = new Set<string>();
  return items.filter((item) => {
    if (item.isTemplate !== true) return true;
    const key = JSON.stringify([item.workspaceId, item.templateKind ?? null]);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}
