import { createElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import Markdown, { type Options } from 'react-markdown';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import { describe, expect, it } from 'vitest';
import { readCodeFence } from '../../../conversation/markdown/code-fence.ts';
import { needsGfm } from '../../../conversation/markdown/gfm.ts';
import { readItemList } from '../../../conversation/markdown/item-list.ts';
import { readRowTable } from '../../../conversation/markdown/row-table.ts';
import { MarkdownBlock, MarkdownSurface } from './markdown-surface.tsx';

const surface = (source: string, streaming: boolean) => renderToStaticMarkup(createElement(MarkdownSurface, { source, streaming, idPrefix: 't' }));
// The status line a streaming surface adds is not part of the drawing compared.
const render = (source: string, plugins: NonNullable<Options['remarkPlugins']>) => renderToStaticMarkup(createElement(Markdown, { remarkPlugins: plugins }, source));
// The block parsed whole, as the surface draws anything it cannot draw in parts.
const parsedWhole = (source: string) =>
  renderToStaticMarkup(createElement('div', { className: 'markdown-surface' }, createElement(MarkdownBlock, { source, mine: false, idPrefix: 't' })));
const drawing = (html: string) => html.replace(/<span class="visually-hidden" role="status">[^<]*<\/span>/, '').replace(' data-streaming="true"', '');

describe('a table drawn row by row', () => {
  it.each([
    ['aligned columns, emphasis, code and an escaped pipe', '| a | **b** | c |\n|:--|--:|:-:|\n| 1 | `x` | y \\| z |\n| 2 | _it_ | w |', true],
    ['a row short of cells and one with too many', '| a | b | c |\n| --- | --- | --- |\n| only |\n| 1 | 2 | 3 | 4 |', true],
    ['the header alone', '| Date | Note |\n| --- | --- |', true],
    ['links, a bare address and strikethrough in cells', '| a | b |\n|---|---|\n| [x](https://e.org) | www.e.org and ~~old~~ |', true],
    ['plain words and numbers', '| Date | Systolic | Note |\n|---|---:|---|\n| 2026-03-01 | 128 | Sleeps six hours |', true],
    ['a cell that would open a list when read alone', '| a | b |\n|---|---|\n| - x | 1. y |', false],
    ['a cell with HTML', '| a |\n|---|\n| <b>x</b> |', false],
  ])('%s: drawn row by row as the whole parse draws it (%s)', (_name, table, rowByRow) => {
    expect(readRowTable(table) !== null).toBe(rowByRow);
    const parsed = parsedWhole(table);
    expect(drawing(surface(table, true))).toBe(parsed);
    expect(surface(table, false)).toBe(parsed);
  });
});

describe('fenced code drawn from its text', () => {
  it.each([
    ['closed, with a language and blank lines', '```python\ndef f(x):\n\n    return x * 2\n```'],
    ['still open', '~~~~ js extra words\nconst a = 1 & <b>;\n``'],
    ['empty, without a language', '```\n```'],
    ['only the opening line', '```ts'],
    ['with words after the language', '```js {1,3}\nx'],
  ])('%s: drawn as the parse draws it', (_name, code) => {
    const parsed = parsedWhole(code);
    expect(readCodeFence(code)).not.toBeNull();
    expect(surface(code, false)).toBe(parsed);
  });

  it.each(['```\nx\n```\nafter', '  ```\nindented', '```c&amp;\nx'])('%j is left to the parse', (code) => {
    expect(readCodeFence(code)).toBeNull();
  });
});

describe('a flat list drawn item by item', () => {
  it.each([
    ['tight bullets with emphasis and code', '- **Diary trend**: readings since the change\n- `x` and *y*\n- plain words', true],
    ['a loose ordered list from 3', '3. first\n\n4. second\n\n\n5. third', true],
    ['an empty last item', '- a\n-', true],
    ['an empty item in a loose list', '1. a\n\n2.', true],
    ['a nested list', '- a\n  - b', false],
    ['an item that is a heading', '- # title', false],
    ['a task list', '- [ ] to do', false],
    ['another kind of item', '1. a\n2) b', false],
    ['indented code in an item', '-     code', false],
  ])('%s: drawn as the parse draws it (item by item: %s)', (_name, list, itemByItem) => {
    const parsed = parsedWhole(list);
    expect(readItemList(list) !== null).toBe(itemByItem);
    expect(surface(list, false)).toBe(parsed);
  });
});

describe('blocks', () => {
  it('a list of another kind after a blank line, drawn as a block of its own, is drawn as it would be in one block', () => {
    const lists = '- a\n- b\n\n1. c\n\n2. d\n\n* e';
    const whole = parsedWhole(lists);
    expect(surface(lists, false).replaceAll('\n', '')).toBe(whole.replaceAll('\n', ''));
  });
});

describe('blocks without anything the GitHub extensions read', () => {
  it.each([
    'A paragraph with **bold**, *emphasis*, `code` and a line\nbreak, &amp; an entity.',
    '- a tight\n- list\n\n1. then an ordered\n2. one',
    '- a loose\n\n- list\n\n  with a paragraph',
    '### A heading\n\n> a quote\n> going on',
    '```python\ndef f(x):\n    return x * 2\n```',
    '***\n\nSetext\n===\n\n    indented code',
  ])('%j parses to the same nodes without them', (source) => {
    expect(needsGfm(source)).toBe(false);
    expect(render(source, [remarkBreaks])).toBe(render(source, [remarkGfm, remarkBreaks]));
  });

  it.each(['| a |', '~~gone~~', '- [ ] task', 'note[^1]', 'www.example.org', 'https://example.org', 'a@b.org'])('%j needs them', (source) => {
    expect(needsGfm(source)).toBe(true);
  });
});
