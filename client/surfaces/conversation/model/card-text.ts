// What a card says: its label for assistive technology, its text to copy and search, and whether
// its blocks are one Markdown text or a mix drawn inline.
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import type { Block } from '../../../model/turn.ts';
import { PRODUCT_NAME } from '../../../model/workspace-ids.ts';
import type { Side } from './placement.ts';

export function cardLabel(object: ConversationObject, side: Side): string {
  const who = side === 'you' ? 'Your' : PRODUCT_NAME;
  const kind = object.conversationProjection.kind;
  if (kind === 'tool' && object.toolRun) return `Tool run: ${object.toolRun.purpose}`;
  if (kind === 'media') {
    const media = object.blocks?.find((block) => block.type === 'media');
    return `${who} media: ${media?.type === 'media' ? media.media.name : ''}`;
  }
  return side === 'you' ? 'Your message' : `${PRODUCT_NAME} message`;
}

export type TextForm = { kind: 'markdown'; source: string } | { kind: 'inline'; blocks: Block[] } | { kind: 'none' };

const SPEAKING = new Set(['text', 'mention', 'evidence']);

/**
 * All text blocks: one Markdown source (the user's pieces of one typed text joined as they were,
 * a reply's segments by line feeds). Mentions or evidence among them: drawn inline. No blocks:
 * the item's own text.
 */
export function textForm(object: ConversationObject, side: Side): TextForm {
  const blocks = (object.blocks ?? []).filter((block) => SPEAKING.has(block.type));
  const all = object.blocks ?? [];
  if (all.length === 0) {
    const text = [object.content, object.description].find((value) => typeof value === 'string' && value.trim() !== '');
    return text ? { kind: 'markdown', source: text } : { kind: 'none' };
  }
  if (blocks.length === 0) return { kind: 'none' };
  if (blocks.every((block) => block.type === 'text')) {
    const texts = blocks.map((block) => (block.type === 'text' ? block.text : ''));
    const source = side === 'you' ? texts.join('') : texts.join('\n');
    return source.trim() === '' ? { kind: 'none' } : { kind: 'markdown', source };
  }
  return { kind: 'inline', blocks };
}

/** The card's text as it is copied or saved. */
export function cardPlainText(object: ConversationObject, side: Side, mentionText: (participantId: string) => string): string {
  const form = textForm(object, side);
  if (form.kind === 'markdown') return form.source.trim();
  if (form.kind === 'none') return '';
  return form.blocks
    .map((block) => (block.type === 'text' ? block.text : block.type === 'mention' ? mentionText(block.participantId) : ''))
    .join('')
    .trim();
}

export function textLength(object: ConversationObject, side: Side): number {
  const form = textForm(object, side);
  if (form.kind === 'markdown') return form.source.length;
  if (form.kind === 'inline') return form.blocks.reduce((sum, block) => sum + (block.type === 'text' ? block.text.length : 12), 0);
  return 0;
}
