import { describe, expect, it } from 'vitest';
import type { Participant } from '../../model/participant.ts';
import { composeMessageBlocks, turnText, userTurnBlocks } from './compose.ts';
import { counterIds, media, textItem } from './fixtures.test-support.ts';

const participants: Participant[] = [
  { id: 'p-patient', workspaceId: 'chat-1', canonicalName: 'Mara Lindqvist', nickname: 'Mara', role: 'patient' },
  { id: 'p-doctor', workspaceId: 'chat-1', canonicalName: 'Dr. Vexom', role: 'clinician' },
  { id: 'p-zoe', workspaceId: 'chat-1', canonicalName: 'Zoë Ångström', nickname: 'Zo', role: 'care-team' },
];

/** Blocks without their ids: "t:" + text or "@" + participant id. */
function shape(text: string, people: readonly Participant[] = participants): string[] {
  return composeMessageBlocks(text, people, counterIds()).map((block) =>
    block.type === 'text' ? `t:${block.text}` : `@${block.participantId}`,
  );
}

describe('composeMessageBlocks', () => {
  it.each([
    { name: 'text without mentions is one block', text: 'how did she sleep?', expected: ['t:how did she sleep?'] },
    {
      name: 'the longer label wins over its shorter prefix',
      text: 'ask @Mara Lindqvist about it',
      expected: ['t:ask ', '@p-patient', 't: about it'],
    },
    { name: 'the nickname resolves to the same participant', text: '@Mara slept', expected: ['@p-patient', 't: slept'] },
    { name: 'matching ignores case', text: 'hi @mara', expected: ['t:hi ', '@p-patient'] },
    { name: 'a label directly before a digit stays text', text: 'see @Mara2 now', expected: ['t:see @Mara2 now'] },
    { name: 'a label running on into a letter stays text', text: '@Maras notes', expected: ['t:@Maras notes'] },
    { name: 'a label running on into an underscore stays text', text: '@Mara_x', expected: ['t:@Mara_x'] },
    {
      name: 'punctuation after a label ends the mention',
      text: 'thanks @Dr. Vexom, noted',
      expected: ['t:thanks ', '@p-doctor', 't:, noted'],
    },
    {
      name: 'labels outside ASCII match case-insensitively',
      text: '@ZOË ÅNGSTRÖM and @zo',
      expected: ['@p-zoe', 't: and ', '@p-zoe'],
    },
    { name: 'a non-ASCII letter after a label keeps it text', text: '@Zoé', expected: ['t:@Zoé'] },
    {
      name: 'spaces around mentions are kept',
      text: '  @Mara  and  @Dr. Vexom  ',
      expected: ['t:  ', '@p-patient', 't:  and  ', '@p-doctor', 't:  '],
    },
    { name: 'an "@" with no label is text', text: 'mail me @ home', expected: ['t:mail me @ home'] },
  ])('$name', ({ text, expected }) => {
    expect(shape(text)).toEqual(expected);
  });

  it('gives one text block when there are no labels', () => {
    expect(shape('@Mara hi', [])).toEqual(['t:@Mara hi']);
  });

  it('keeps the whole text in one block when the text is empty', () => {
    expect(shape('')).toEqual(['t:']);
  });

  it('leaves a label that normalises to nothing as text', () => {
    const odd: Participant[] = [{ id: 'p-odd', workspaceId: 'w', canonicalName: '!!', role: 'patient' }];
    expect(shape('hey @!! there', odd)).toEqual(['t:hey ', 't:@!!', 't: there']);
  });

  it('treats label characters as text, not as pattern syntax', () => {
    const odd: Participant[] = [{ id: 'p-odd', workspaceId: 'w', canonicalName: 'A+B (x)', role: 'patient' }];
    expect(shape('@A+B (x) @AAB x', odd)).toEqual(['@p-odd', 't: @AAB x']);
  });

  it('gives each block a fresh id', () => {
    const blocks = composeMessageBlocks('a @Mara b', participants, counterIds('uuid'));
    expect(blocks.map((block) => block.id)).toEqual(['uuid-0', 'uuid-1', 'uuid-2']);
  });
});

describe('userTurnBlocks', () => {
  it('splits the trimmed text and appends one media block per attachment', () => {
    const blocks = userTurnBlocks('turn-local-x-0', '  hi @Mara  ', participants, [media('a1'), media('a2')], counterIds());
    expect(blocks.map((block) => [block.type, block.id])).toEqual([
      ['text', 'id-0'],
      ['mention', 'id-1'],
      ['media', 'turn-local-x-0-media-a1'],
      ['media', 'turn-local-x-0-media-a2'],
    ]);
    expect(blocks[0]).toMatchObject({ text: 'hi ' });
  });

  it('has no text block when only attachments are sent', () => {
    const blocks = userTurnBlocks('t', '   ', participants, [media('a1')], counterIds());
    expect(blocks.map((block) => block.type)).toEqual(['media']);
  });
});

describe('turnText', () => {
  it.each([
    {
      name: 'joins text, mentions by canonical name and evidence markers, then trims',
      item: textItem({
        id: 'i',
        content: 'ignored',
        blocks: [
          { id: 'a', type: 'text', text: ' ask ' },
          { id: 'b', type: 'mention', participantId: 'p-patient' },
          { id: 'c', type: 'text', text: ' about ' },
          { id: 'd', type: 'evidence', evidenceSourceId: 'src' },
          { id: 'e', type: 'mention', participantId: 'gone' },
          { id: 'f', type: 'media', media: media('m') },
        ],
      }),
      expected: 'ask @Mara Lindqvist about [evidence]@Unknown participant',
    },
    { name: 'falls back to the content', item: textItem({ id: 'i', content: ' typed ', blocks: [] }), expected: 'typed' },
    { name: 'then the description', item: textItem({ id: 'i', description: 'desc' }), expected: 'desc' },
    { name: 'then a title that differs from the name', item: textItem({ id: 'i', title: 'Title', name: 'Name' }), expected: 'Title' },
    { name: 'not a title equal to the name', item: textItem({ id: 'i', title: 'Same', name: 'Same' }), expected: '' },
    {
      name: 'media-only blocks use the item text',
      item: textItem({ id: 'i', content: 'photo', blocks: [{ id: 'f', type: 'media', media: media('m') }] }),
      expected: 'photo',
    },
  ])('$name', ({ item, expected }) => {
    expect(turnText(item, participants)).toBe(expected);
  });
});
