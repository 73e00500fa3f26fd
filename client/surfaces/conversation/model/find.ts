// Find-in-chat: what text of a thread item is searched, which items match, and what each result
// says about itself. A search never opens over something that is already on its way.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { RECOVERY_TITLE } from '../../../conversation/turns/projection.ts';
import type { Block } from '../../../model/turn.ts';

export const FIND_LABEL = 'Find in this chat';
export const FIND_PENDING = 'Searching…';
export const FIND_NONE = 'No matches in this chat';
export const RESTORE_AVAILABLE = 'Restore available';
export const CURRENT_CONVERSATION = 'Current conversation';
export const CONVERSATION_ITEM = 'Conversation item';
/** How long a closed search stays "recovering" before it is closed. */
export const SEARCH_RECOVERY_MS = 340;

function blockTexts(block: Block): string[] {
  switch (block.type) {
    case 'text':
      return [block.text];
    case 'media':
      return [block.media.name, block.media.detail];
    case 'inquiry': {
      const inquiry = block.inquiry;
      if (inquiry.kind === 'permission') return [inquiry.prompt, inquiry.detail ?? ''];
      return [
        inquiry.title ?? '',
        ...inquiry.questions.flatMap((question) => [
          question.prompt,
          ...question.options.flatMap((option) => [option.label, option.detail ?? '']),
        ]),
      ];
    }
    case 'inquiry-answer':
      return block.answer.answers.flatMap((answer) => [
        answer.prompt,
        answer.freeText ?? '',
        ...answer.selected.flatMap((choice) => [choice.label, choice.note ?? '']),
      ]);
    case 'tombstone':
      return [RECOVERY_TITLE, block.originalLabel];
    default:
      return [];
  }
}

export function searchableText(object: ConversationObject): string {
  const parts = [object.content, object.description, object.title, object.name];
  for (const block of object.blocks ?? []) parts.push(...blockTexts(block));
  if (object.attachment) parts.push(object.attachment.name, object.attachment.detail);
  if (object.evidenceSource?.name) parts.push(object.evidenceSource.name);
  if (object.toolRun) parts.push(object.toolRun.purpose);
  return parts.filter((part) => typeof part === 'string' && part !== '').join('\n');
}

export interface FindResult {
  id: string;
  title: string;
  detail: string;
}

function spokenText(object: ConversationObject): string {
  const texts = (object.blocks ?? []).flatMap((block) => (block.type === 'text' ? [block.text] : []));
  const text = texts.length > 0 ? texts.join('\n') : object.content;
  return typeof text === 'string' ? text.trim() : '';
}

export function describeResult(object: ConversationObject): FindResult {
  const media = (object.blocks ?? []).find((block) => block.type === 'media');
  const tombstone = (object.blocks ?? []).some((block) => block.type === 'tombstone');
  let title: string;
  let detail: string;
  if (media?.type === 'media') {
    title = media.media.name;
    detail = media.media.detail;
  } else if (tombstone) {
    title = RECOVERY_TITLE;
    detail = RESTORE_AVAILABLE;
  } else {
    const text = spokenText(object);
    title = text !== '' ? text.slice(0, 160) : object.name !== '' ? object.name : CONVERSATION_ITEM;
    detail = object.toolRun?.purpose ?? object.evidenceSource?.name ?? CURRENT_CONVERSATION;
  }
  return { id: object.id, title, detail };
}

/** The thread items whose searchable text holds the trimmed query, in thread order. */
export function findResults(objects: readonly ConversationObject[], query: string): FindResult[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === '') return [];
  return objects.filter((object) => searchableText(object).toLowerCase().includes(wanted)).map(describeResult);
}

/** Next and previous wrap around. */
export function stepResult(current: number, count: number, direction: 1 | -1): number {
  if (count <= 0) return -1;
  if (current < 0) return direction === 1 ? 0 : count - 1;
  return (current + direction + count) % count;
}

export interface FindStatusInput {
  pending: boolean;
  query: string;
  count: number;
  current: number;
}

export function findStatusText({ pending, query, count, current }: FindStatusInput): string {
  if (pending) return FIND_PENDING;
  if (query.trim() === '') return FIND_LABEL;
  if (count === 0) return FIND_NONE;
  return `${Math.max(0, current) + 1} of ${count}`;
}

export interface SearchOpening {
  conversationActive: boolean;
  search: 'closed' | 'opening' | 'open' | 'recovering';
  messageFlying: boolean;
  importPending: boolean;
  switchRunning: boolean;
  spatialFocusOpen: boolean;
  reelOpen: boolean;
  composerMenuOpen: boolean;
}

/** Opening is refused unless nothing else is under way. */
export function canOpenSearch(s: SearchOpening): boolean {
  return (
    s.conversationActive &&
    (s.search === 'closed' || s.search === 'recovering') &&
    !s.messageFlying &&
    !s.importPending &&
    !s.switchRunning &&
    !s.spatialFocusOpen &&
    !s.reelOpen &&
    !s.composerMenuOpen
  );
}
