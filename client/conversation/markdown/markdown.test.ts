import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { createBlockSplitter, splitMarkdownBlocks } from './blocks.ts';
import { blockSource, collectDefinitions, createDefinitionsCollector } from './definitions.ts';
import { isLiveHref, restoreOutsideAddresses } from './links.ts';
import { repairStreamingBlock } from './repair.ts';

describe('splitting Markdown into top-level blocks', () => {
  it.each([
    ['paragraphs split at blank lines', 'one\ntwo\n\n\nthree', ['one\ntwo', 'three']],
    ['a fence keeps its blank lines', 'intro\n\n```js\na\n\nb\n```\nafter', ['intro', '```js\na\n\nb\n```\nafter']],
    ['a fence closes only on the same character, at least as long', '~~~~\n```\n~~~\nx\n~~~~\n\nnext', ['~~~~\n```\n~~~\nx\n~~~~', 'next']],
    ['a loose list stays one block', '- a\n\n- b\n\n  more of b\n\nafter', ['- a\n\n- b\n\n  more of b', 'after']],
    ['an ordered list with ")" stays one block', '1) a\n\n2) b', ['1) a\n\n2) b']],
    ['a list of another kind begins a block', '- a\n\n1. b\n\n10. c\n\n1) d\n\n* e\n\n  more of e', ['- a', '1. b\n\n10. c', '1) d', '* e\n\n  more of e']],
    ['a list ends at an unindented paragraph', '* a\n\nplain', ['* a', 'plain']],
    ['quotes joined by blank lines stay one block', '> a\n\n> b\n\nc', ['> a\n\n> b', 'c']],
    ['blank-only input gives no blocks', '\n  \n\n', []],
    ['an unclosed fence runs to the end', 'x\n\n```\ncode\n\nmore', ['x', '```\ncode\n\nmore']],
  ])('%s', (_name, source, blocks) => {
    expect(splitMarkdownBlocks(source)).toEqual(blocks);
  });
});

// Texts whose blocks are decided late: a line after blank lines that may still become a list item
// or an indented continuation, fences that open and close, quotes, blank runs at the end.
const GROWING_TEXTS: [string, string][] = [
  ['paragraphs, a heading and a table', 'One para\nstill one.\n\n### Heading\n\n| a | b |\n|---|--:|\n| 1 | 2 |\n\nAfter the table.'],
  ['a loose list continued after blank lines', '- a\n\n- b\n\n\n  more of b\n\n1. one\n\n2. two\n\n10. ten\n\nplain'],
  ['a fence with blank lines and a longer closing run', 'intro\n\n```python\nx = 1\n\n\ny = 2\n````\n\nafter\n\n~~~\n```\n~~~\n\nend'],
  ['a fence that never closes', 'a\n\n```\ncode\n\nmore code\n\n- not a list'],
  ['quotes joined by blank lines', '> a\n\n> b\n\n>c\n\nd'],
  ['blank runs with spaces and a trailing blank run', 'a\n  \n\t\nb\n\n   \n'],
  ['a list item that grows out of a digit', 'text\n\n1\n\n12) item\n\n  indented'],
];

describe('splitting a growing text from its last settled block', () => {
  // Fed one character more at a time, and in uneven pieces, the splitter must agree with a split
  // of the whole text at every step.
  it.each(GROWING_TEXTS)('%s: every prefix splits as the whole text does', (_name, text) => {
    const splitter = createBlockSplitter();
    for (let end = 0; end <= text.length; end += 1) {
      expect(splitter.split(text.slice(0, end)), `at ${end}: ${JSON.stringify(text.slice(0, end))}`).toEqual(splitMarkdownBlocks(text.slice(0, end)));
    }
  });

  it('starts over when the text does not extend the previous one', () => {
    const splitter = createBlockSplitter();
    expect(splitter.split('one\n\ntwo\n\nthree')).toEqual(['one', 'two', 'three']);
    expect(splitter.split('uno\n\ndos')).toEqual(['uno', 'dos']);
    expect(splitter.split('uno\n\ndos\n\n- tres')).toEqual(['uno', 'dos', '- tres']);
  });

  it('agrees with the whole split for texts made of Markdown pieces, cut anywhere', () => {
    const piece = fc.constantFrom('- item', '1. first', '  indented', '> quote', '```', '~~~~', '```js', '| a | b |', '|---|---|', '# title', 'word', '', '   ', '\t');
    fc.assert(
      fc.property(fc.array(piece, { maxLength: 24 }), fc.array(fc.integer({ min: 1, max: 9 }), { minLength: 1, maxLength: 8 }), (lines, steps) => {
        const text = lines.join('\n');
        const splitter = createBlockSplitter();
        let end = 0;
        for (let i = 0; end < text.length; i += 1) {
          end = Math.min(text.length, end + (steps[i % steps.length] as number));
          expect(splitter.split(text.slice(0, end))).toEqual(splitMarkdownBlocks(text.slice(0, end)));
        }
      }),
      { numRuns: 300 },
    );
  });

  it('keeps the settled blocks as the same strings and scans only what follows them', () => {
    const splitter = createBlockSplitter();
    const first = splitter.split('First block.\n\nSecond block.\n\nThird');
    const second = splitter.split('First block.\n\nSecond block.\n\nThird block grows.');
    expect(second[0]).toBe(first[0]);
    expect(second[1]).toBe(first[1]);
    expect(second[2]).toBe('Third block grows.');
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
    ['a fence that has just closed keeps its closing line', '```js\nconst a = `b`;\n```', '```js\nconst a = `b`;\n```'],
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

  it('collected frame after frame, gives what a whole collection gives, and the same object while nothing changed', () => {
    const collector = createDefinitionsCollector();
    const early = collector.collect(blocks.slice(0, 2));
    expect(early).toEqual(collectDefinitions(blocks.slice(0, 2)));
    expect(collector.collect(blocks.slice(0, 2))).toBe(early);
    expect(collector.collect(blocks)).toEqual(definitions);
    expect(collector.collect([...blocks, 'More prose.'])).toBe(collector.collect(blocks));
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
