// Typed text into text and mention blocks, and the plain text of a turn.
import type { MediaRef } from '../../model/media.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { Participant } from '../../model/participant.ts';
import { normaliseLabel } from '../../privacy/participants.ts';
import type { Block, MediaBlock, MentionBlock, TextBlock } from '../../model/turn.ts';
import { composerMediaBlockId } from '../../model/ids.ts';

/** Where block ids come from: random UUIDs in the page, a counter in tests. */
export type IdSource = () => string;

type Labelled = Pick<Participant, 'id' | 'canonicalName' | 'nickname'>;

function labelsOf(participants: readonly Labelled[]): string[] {
  const labels = new Set<string>();
  for (const participant of participants) {
    for (const label of [participant.nickname, participant.canonicalName]) {
      const trimmed = label?.trim();
      if (trimmed) labels.add(trimmed);
    }
  }
  return [...labels].sort((a, b) => b.length - a.length);
}

const escapeForPattern = (text: string): string => text.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');

function resolveLabel(participants: readonly Labelled[], matched: string): Labelled | null {
  const wanted = normaliseLabel(matched);
  // A label of punctuation only normalises to nothing and must not resolve to anyone.
  if (wanted === '') return null;
  for (const participant of participants) {
    const names = [participant.nickname, participant.canonicalName];
    if (names.some((name) => name !== undefined && normaliseLabel(name) === wanted)) return participant;
  }
  return null;
}

/**
 * Splits text at every "@" + participant label. Alternatives are tried longest first, so a
 * canonical name wins over a nickname that is its prefix; a label running on into a letter,
 * digit or underscore is not a mention.
 */
export function composeMessageBlocks(
  text: string,
  participants: readonly Labelled[],
  newId: IdSource,
): (TextBlock | MentionBlock)[] {
  const whole = (): TextBlock[] => [{ id: newId(), type: 'text', text }];
  const labels = labelsOf(participants);
  if (labels.length === 0) return whole();

  const pattern = new RegExp(`@(${labels.map(escapeForPattern).join('|')})(?![\\p{L}\\p{Nd}_])`, 'giu');
  const blocks: (TextBlock | MentionBlock)[] = [];
  const pushText = (segment: string) => {
    if (segment !== '') blocks.push({ id: newId(), type: 'text', text: segment });
  };
  let since = 0;
  for (const match of text.matchAll(pattern)) {
    const at = match.index;
    pushText(text.slice(since, at));
    const participant = resolveLabel(participants, match[1] ?? '');
    if (participant) blocks.push({ id: newId(), type: 'mention', participantId: participant.id });
    else pushText(match[0]);
    since = at + match[0].length;
  }
  pushText(text.slice(since));
  return blocks.length > 0 ? blocks : whole();
}

/** The blocks of a new user turn: the trimmed text split into blocks, then one per attachment. */
export function userTurnBlocks(
  turnId: string,
  text: string,
  participants: readonly Labelled[],
  attachments: readonly MediaRef[],
  newId: IdSource,
): Block[] {
  const trimmed = text.trim();
  const spoken: Block[] = trimmed === '' ? [] : composeMessageBlocks(trimmed, participants, newId);
  const media: MediaBlock[] = attachments.map((attachment) => ({
    id: composerMediaBlockId(turnId, attachment.id),
    type: 'media',
    media: attachment,
  }));
  return [...spoken, ...media];
}

export const UNKNOWN_PARTICIPANT = 'Unknown participant';

type TextSource = Pick<VerevuruzItem, 'blocks' | 'content' | 'description' | 'title' | 'name'>;

/** A turn's plain text, as the Markdown export writes it. */
export function turnText(item: TextSource, participants: readonly Pick<Participant, 'id' | 'canonicalName'>[]): string {
  const blocks = item.blocks ?? [];
  if (blocks.some((block) => block.type === 'text' || block.type === 'mention' || block.type === 'evidence')) {
    let text = '';
    for (const block of blocks) {
      if (block.type === 'text') text += block.text;
      else if (block.type === 'mention') {
        const participant = participants.find((candidate) => candidate.id === block.participantId);
        text += `@${participant?.canonicalName ?? UNKNOWN_PARTICIPANT}`;
      } else if (block.type === 'evidence') text += '[evidence]';
    }
    return text.trim();
  }
  const title = item.title !== item.name ? item.title : undefined;
  for (const candidate of [item.content, item.description, title]) {
    const trimmed = typeof candidate === 'string' ? candidate.trim() : '';
    if (trimmed !== '') return trimmed;
  }
  return '';
}
