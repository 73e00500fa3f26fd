// How a stored turn reads to the model: which turns count, which role each speaks with, and the
// text each block becomes. A mention is sent as its participant id, so the name never travels.
import type { Block, Turn } from '../../model/turn.ts';
import type { ChatRole } from '../stream/types.ts';
import { answerTranscript, inquiryTranscript } from '../inquiry/transcript.ts';

/** Failed, refused, stopped and unfinished replies never reach the model, nor do cancelled or draft turns. */
export function includeTurnInPrompt(turn: Pick<Turn, 'lifecycle' | 'generation'>): boolean {
  if (turn.lifecycle === 'cancelled' || turn.lifecycle === 'draft') return false;
  if (turn.generation) return turn.generation.status === 'complete';
  return true;
}

export function promptRoleOf(turn: Pick<Turn, 'authorRole'>): ChatRole {
  if (turn.authorRole === 'assistant') return 'assistant';
  if (turn.authorRole === 'system') return 'system';
  return 'user';
}

export function describeBlockForModel(block: Block): string | null {
  switch (block.type) {
    case 'text':
      return block.text;
    case 'mention':
      return `@${block.participantId}`;
    case 'media':
      return `[${block.media.type} attachment: ${block.media.name}]`;
    case 'evidence':
      return `[evidence reference: ${block.evidenceSourceId}]`;
    case 'inquiry':
      return inquiryTranscript(block.inquiry);
    case 'inquiry-answer':
      return answerTranscript(block.answer);
    default:
      return null;
  }
}

export type BlockDescriber = (block: Block) => string | null | undefined;

/** The non-blank descriptions of a turn's live blocks, one per line; empty when nothing is left. */
export function turnPromptContent(blocks: readonly Block[], describe: BlockDescriber = describeBlockForModel): string {
  const lines: string[] = [];
  for (const block of blocks) {
    if (block.type === 'tombstone') continue;
    const described = describe(block);
    const line = typeof described === 'string' ? described.trim() : '';
    if (line !== '') lines.push(line);
  }
  return lines.join('\n').trim();
}
