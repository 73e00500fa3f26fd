import { describe, expect, it } from 'vitest';
import { splitMarkdownBlocks } from './blocks.ts';
import { blockSource, collectDefinitions } from './definitions.ts';
import { isLiveHref, restoreOutsideAddresses } from './links.ts';
import { repairStreamingBlock } from './repair.ts';

describe('splitting Markdown into top-level blocks', () => {
  it.each([
    ['paragraphs split at blank lines', 'one\ntwo\n\n\nthree', ['one\ntwo', 'three']],
    ['a fence keeps its blank lines', 'intro\n\n```js\na\n\nb\n```\nafter', ['intro', '```js\na\n\nb\n```\nafter']],
    ['a fence closes only on the same character, at least as long', '~~~~\n```\n~~~\nx\n~~~~\n\nnext', ['~~~~\n```\n~~~\nx\n~~~~', 'next']],
    ['a loose list stays one block', '- a\n\n- b\n\n  more of b\n\nafter', ['- a\n\n- b\n\n  more of b', 'after']],
    ['an ordered list with ")" stays one block', '1) a\n\n2) b', ['1) a\n\n2) b']],
    ['a list ends at an unindented paragraph', '* a\n\nplain', ['* a', 'plain']],
    ['quotes joined by blank lines stay one block', '> a\n\n> b\n\nc', ['> a\n\n> b', 'c']],
    ['blank-only input gives no blocks', '\n  \n\n', []],
    ['an unclosed fence runs to the end', 'x\n\n```\ncode\n\nmore', ['x', '```\ncode\n\nmore']],
  ])('%s', (_name, source, blocks) => {
    expect(splitMarkdownBlocks(source)).toEqual(blocks);
  });
});

describe('repairing the block a reply is still writing', () => {
  it.each([
    ['a header row gets a generated delimiter row', '| a | b |', '| a | b |\n| --- | --- |'],
    ['a delimiter row still arriving is replaced', '| a | b |\n| --- |', '| a | b |\n| --- | --- |'],
    ['an incomplete delimiter row before data is replaced', '| a | b |\n| -- |\n| 1 | 2 |', '| a | b |\n| --- | --- |\n| 1 | 2 |'],
    ['a valid delimiter row is kept', '| a | b |\n|:--|--:|\n| 1 | 2 |', '| a | b |\n|:--|--:|\n| 1 | 2 |'],
    ['trailing pipe and dash lines are dropped', 'text\n|-', 'text'],
    ['only debris renders nothing', '| --- |', ''],
    ['a bare heading marker is dropped', 'intro\n##', 'intro'],
    ['an unclosed bold loses its opening marker', 'a **bold sta', 'a bold sta'],
    ['a closed bold stays', 'a **b** c', 'a **b** c'],
    ['an odd backtick goes', 'use `code', 'use code'],
    ['an odd strikethrough goes', 'was ~~gone', 'was gone'],
    ['an unclosed link keeps its text', 'see [the guide](https://exa', 'see the guide'],
    ['an unmatched "[" goes', 'see [the gui', 'see the gui'],
    ['an odd emphasis star goes', 'an *emph', 'an emph'],
    ['a list item star stays', '* first item', '* first item'],
    ['a star between spaces stays', '2 * 3 is six', '2 * 3 is six'],
    ['a list item star stays while an emphasis star goes', '* item *emph', '* item emph'],
    ['inside an unclosed fence nothing changes', '```\n| a |\n**x', '```\n| a |\n**x'],
  ])('%s', (_name, block, repaired) => {
    expect(repairStreamingBlock(block)).toBe(repaired);
  });
});

describe('reference links and footnotes across blocks', () => {
  const blocks = splitMarkdownBlocks(
    'See [the guide][g] and a note[^n].\n\nMore text[^m] and `[^n]` in code.\n\n[g]: https://example.org/guide\n\n[^n]: First note.\n[^m]: Second note.\n[^unused]: Never cited.',
  );
  const definitions = collectDefinitions(blocks);

  it('numbers footnotes by first reference and leaves unreferenced ones out', () => {
    expect(definitions.footnotes.map((footnote) => [footnote.label, footnote.number, footnote.text])).toEqual([
      ['n', 1, 'First note.'],
      ['m', 2, 'Second note.'],
    ]);
  });

  it('renders a block with the definitions it uses from other blocks, and references as numbered links', () => {
    expect(blockSource(blocks[0] as string, definitions)).toBe(
      'See [the guide][g] and a note[1](#footnote-n).\n\n[g]: https://example.org/guide',
    );
    expect(blockSource(blocks[1] as string, definitions)).toBe('More text[2](#footnote-m) and `[^n]` in code.');
    expect(blockSource(blocks[3] as string, definitions)).toBe('');
  });
});

describe('link addresses', () => {
  it.each([
    ['https://example.org', true],
    ['HTTP://example.org', true],
    ['mailto:a@b.org', true],
    ['tel:+4912345', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['data:text/html,x', false],
    ['/relative/path', false],
    ['#fragment', false],
  ])('%s is live: %s', (href, live) => {
    expect(isLiveHref(href)).toBe(live);
  });

  it('restores placeholders in link text and prose but never inside an address', () => {
    const restore = (text: string) => text.replaceAll('[PERSON_1]', 'Mara Lind');
    const text =
      'Ask [PERSON_1]: [[PERSON_1]](https://x.org/?q=[PERSON_1]) or <https://x.org/[PERSON_1]> or https://x.org/p/[PERSON_1] done\n[ref]: https://x.org/r/[PERSON_1]';
    expect(restoreOutsideAddresses(text, restore)).toBe(
      'Ask Mara Lind: [Mara Lind](https://x.org/?q=[PERSON_1]) or <https://x.org/[PERSON_1]> or https://x.org/p/[PERSON_1] done\n[ref]: https://x.org/r/[PERSON_1]',
    );
  });
});
