import { describe, expect, it } from 'vitest';
import { createParsedMarkdown } from './parsed-markdown.tsx';

describe('parsed Markdown', () => {
  it('hands back the same elements for a finished block, parses a changing one every time, and lets the oldest go when full', () => {
    const parsed = createParsedMarkdown(2);
    const render = (source: string, keep = true) => parsed.render(source, { children: source }, keep);
    const first = render('**one**');
    expect(render('**one**')).toBe(first);
    // A streaming reply's last block is not kept.
    expect(render('grow', false)).not.toBe(render('grow', false));
    const two = render('two');
    render('**one**');
    render('three');
    // "two" was the least recently used of three kept blocks: it is parsed again, "one" is not.
    expect(render('**one**')).toBe(first);
    expect(render('two')).not.toBe(two);
  });
});
