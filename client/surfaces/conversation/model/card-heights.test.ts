import { describe, expect, it } from 'vitest';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { cardSizes, createHeightMemory } from './card-heights.ts';
import { estimateCardHeight, markdownHeight } from './height-estimate.ts';
import type { PlacedObject } from './thread-layout.ts';

const object = (id: string, text: string, role: 'patient' | 'assistant' = 'assistant') =>
  ({ id, authorRole: role, content: text, blocks: [{ id: `${id}-t`, type: 'text', text }], conversationProjection: { kind: 'spoken', parentTurnId: id } }) as unknown as ConversationObject;

const placed = (o: ConversationObject, kind: PlacedObject['kind'] = 'assistant-text', width = 700): PlacedObject => ({
  object: o,
  side: o.authorRole === 'patient' ? 'you' : 'assistant',
  kind,
  width,
  x: 0,
  gapAfter: 10,
});

describe('card heights', () => {
  it('a measured card stands in at its height only for the same content and width', () => {
    const memory = createHeightMemory();
    const first = object('a', 'Hello');
    memory.record(first, 700, 240);
    expect(memory.measured(first, 700)).toBe(240);
    expect(memory.measured(first, 500)).toBeNull();
    // The same turn changed: a new object, so the old height does not apply.
    expect(memory.measured(object('a', 'Hello again'), 700)).toBeNull();
  });

  it('cards never drawn take the estimate scaled by how far the drawn text cards were off', () => {
    const memory = createHeightMemory();
    const cards = [placed(object('a', 'x')), placed(object('b', 'y')), placed(object('c', 'z'), 'tombstone')];
    memory.record(cards[0]!.object, 700, 180);
    const estimate = (card: PlacedObject) => (card.kind === 'tombstone' ? 54 : 100);
    // Text was 1.8 times its estimate; the tombstone's fixed height is not scaled.
    expect(cardSizes(cards, memory, estimate)).toEqual({ sizes: [190, 190, 64], measured: 1 });
  });

  it('longer text and narrower cards estimate taller; code, tables and lists add their rows', () => {
    const line = 15 * 1.4;
    expect(markdownHeight('Short line', 700, 15, 1.4)).toBeCloseTo(line);
    const paragraph = 'word '.repeat(200);
    expect(markdownHeight(paragraph, 350, 15, 1.4)).toBeGreaterThan(markdownHeight(paragraph, 700, 15, 1.4) * 1.8);
    const rich = ['Intro', '', '- one', '- two', '', '| a | b |', '|---|---|', '| 1 | 2 |', '', '```', 'code', '```'].join('\n');
    expect(markdownHeight(rich, 700, 15, 1.4)).toBeGreaterThan(5 * line);
    const you = estimateCardHeight(placed(object('u', 'A question', 'patient'), 'text', 210), { userSize: 15, assistantSize: 15, lineHeight: 1.4 });
    expect(you).toBeCloseTo(line + 21);
  });
});
