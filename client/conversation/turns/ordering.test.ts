import { describe, expect, it } from 'vitest';
import { branchPath, createLastTurnByConversation, createTurnSequencer, nextSequence, orderTurns } from './ordering.ts';
import { textItem } from './fixtures.test-support.ts';

const ids = (items: readonly { id: string }[]) => items.map((item) => item.id);

describe('orderTurns', () => {
  it.each([
    {
      name: 'unsequenced items come first, then by sequence',
      items: [
        textItem({ id: 'c', sequence: 3 }),
        textItem({ id: 'a', sequence: 1 }),
        textItem({ id: 'u' }),
      ],
      expected: ['u', 'a', 'c'],
    },
    {
      name: 'unsequenced items order by time, a missing or unparsable time counting as 0, then by id',
      items: [
        textItem({ id: 'late', createdAt: '2026-03-01T00:00:00Z' }),
        textItem({ id: 'b-garbled', createdAt: 'not a time' }),
        textItem({ id: 'early', createdAt: '2026-01-01T00:00:00Z' }),
        textItem({ id: 'a-garbled', createdAt: '' }),
      ],
      expected: ['a-garbled', 'b-garbled', 'early', 'late'],
    },
    {
      name: 'equal sequences order by id',
      items: [textItem({ id: 'turn-b', sequence: 2 }), textItem({ id: 'turn-a', sequence: 2 }), textItem({ id: 'x', sequence: 1 })],
      expected: ['x', 'turn-a', 'turn-b'],
    },
    {
      name: 'an infinite or NaN sequence counts as none',
      items: [textItem({ id: 'one', sequence: 1 }), textItem({ id: 'nan', sequence: Number.NaN }), textItem({ id: 'inf', sequence: Infinity })],
      expected: ['inf', 'nan', 'one'],
    },
  ])('$name', ({ items, expected }) => {
    expect(ids(orderTurns(items))).toEqual(expected);
  });

  it('does not reorder the list it was given', () => {
    const items = [textItem({ id: 'b', sequence: 2 }), textItem({ id: 'a', sequence: 1 })];
    orderTurns(items);
    expect(ids(items)).toEqual(['b', 'a']);
  });
});

describe('nextSequence', () => {
  it.each([
    { name: 'no items', sequences: [], expected: 1 },
    { name: 'three items whose highest sequence is 1', sequences: [0, 1, undefined], expected: 4 },
    { name: 'one item with sequence 10', sequences: [10], expected: 11 },
    { name: 'only negative sequences', sequences: [-5], expected: 2 },
    { name: 'a non-finite sequence is ignored', sequences: [Infinity, 2], expected: 3 },
  ])('$name gives $expected', ({ sequences, expected }) => {
    expect(nextSequence(sequences.map((sequence) => ({ sequence })))).toBe(expected);
  });
});

describe('the turn sequencer', () => {
  it('never hands out the same number twice before the items are in place', () => {
    const sequencer = createTurnSequencer();
    const items = [textItem({ id: 'a', sequence: 1 })];
    expect(sequencer.nextUserSequence('chat-1', items)).toBe(2);
    expect(sequencer.nextUserSequence('chat-1', items)).toBe(3);
    expect(sequencer.nextAssistantSequence('chat-1', items, 2)).toBe(4);
    expect(sequencer.counter('chat-1')).toBe(4);
  });

  it('keeps one counter per conversation', () => {
    const sequencer = createTurnSequencer();
    sequencer.nextUserSequence('chat-1', [textItem({ id: 'a', sequence: 7 })]);
    expect(sequencer.nextUserSequence('chat-2', [])).toBe(1);
  });

  it('places an assistant turn after its parent even when the items lag behind', () => {
    const sequencer = createTurnSequencer();
    expect(sequencer.nextAssistantSequence('chat-1', [textItem({ id: 'a', sequence: 1 })], 9)).toBe(10);
  });

  it('leaves parked widgets and templates out of the count', () => {
    const sequencer = createTurnSequencer();
    const items = [
      textItem({ id: 'a', sequence: 1 }),
      textItem({ id: 'idle', sequence: 40, isIdle: true }),
      textItem({ id: 'template', sequence: 50, isTemplate: true }),
    ];
    expect(sequencer.nextUserSequence('chat-1', items)).toBe(2);
  });
});

describe('lastTurnByConversation', () => {
  it('is empty until a turn is set, and keeps conversations apart', () => {
    const lastTurn = createLastTurnByConversation();
    expect(lastTurn.get('chat-1')).toBeNull();
    lastTurn.set('chat-1', 'turn-a');
    lastTurn.set('chat-2', 'turn-b');
    lastTurn.set('chat-1', 'turn-c');
    expect([lastTurn.get('chat-1'), lastTurn.get('chat-2')]).toEqual(['turn-c', 'turn-b']);
  });
});

describe('branchPath', () => {
  const turn = (id: string, parentTurnId: string | null, sequence: number) => ({ id, parentTurnId, sequence });
  const chain = [turn('root', null, 1), turn('reply', 'root', 2), turn('follow', 'reply', 3), turn('side', 'root', 4)];

  it.each([
    { name: 'no turns give an empty path', turns: [], leaf: undefined, expected: [] },
    { name: 'a named leaf walks back to the root', turns: chain, leaf: 'follow', expected: ['root', 'reply', 'follow'] },
    { name: 'without a leaf the highest sequence is the leaf', turns: chain, leaf: undefined, expected: ['root', 'side'] },
    { name: 'a leaf that names no turn starts from the highest sequence', turns: chain, leaf: 'gone', expected: ['root', 'side'] },
    {
      name: 'on equal sequences the earliest in the list is the leaf',
      turns: [turn('first', null, 5), turn('second', null, 5)],
      leaf: undefined,
      expected: ['first'],
    },
    {
      name: 'a missing parent ends the branch',
      turns: [turn('orphan', 'not-loaded', 2), turn('child', 'orphan', 3)],
      leaf: 'child',
      expected: ['orphan', 'child'],
    },
    {
      name: 'a turn that is its own parent ends the walk at itself',
      turns: [turn('a', null, 1), turn('local', 'local', 2)],
      leaf: 'local',
      expected: ['local'],
    },
    {
      // Listed out of order: the turn before is found by sequence, passing over a message and its
      // reply that were deleted (tombstoned) before the offer was written.
      name: 'an assistant turn that is its own parent continues from the nearest earlier turn not superseded',
      turns: [
        { ...turn('answer', 'offer', 6), authorRole: 'patient' },
        { ...turn('offer', 'offer', 5), authorRole: 'assistant' },
        { ...turn('dropped-reply', 'dropped', 4), authorRole: 'assistant', blocks: [{ type: 'tombstone' }] },
        { ...turn('root', null, 1), authorRole: 'patient' },
        { ...turn('dropped', 'reply', 3), authorRole: 'patient', blocks: [{ type: 'text' }, { type: 'tombstone' }] },
        { ...turn('reply', 'root', 2), authorRole: 'assistant', blocks: [{ type: 'text' }] },
        { ...turn('answer-reply', 'answer', 7), authorRole: 'assistant' },
      ],
      leaf: 'answer-reply',
      expected: ['root', 'reply', 'offer', 'answer', 'answer-reply'],
    },
    {
      name: 'an assistant turn that is its own parent and first in the conversation ends the walk',
      turns: [{ ...turn('offer', 'offer', 1), authorRole: 'assistant' }, { ...turn('answer', 'offer', 2), authorRole: 'patient' }],
      leaf: 'answer',
      expected: ['offer', 'answer'],
    },
    {
      name: 'a loop returns each turn once, the last visited first',
      turns: [turn('a', 'c', 1), turn('b', 'a', 2), turn('c', 'b', 3)],
      leaf: 'c',
      expected: ['a', 'b', 'c'],
    },
  ])('$name', ({ turns, leaf, expected }) => {
    expect(ids(branchPath(turns, leaf))).toEqual(expected);
  });
});
