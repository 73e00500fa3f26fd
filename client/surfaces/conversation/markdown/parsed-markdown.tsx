// Finished Markdown is parsed once: a card that leaves the thread's drawn window and comes back,
// or a conversation opened again, is drawn from the elements already made instead of being parsed
// anew. Only text that no longer changes is kept; a streaming reply's growing block is not.
import type { ReactElement } from 'react';
import Markdown, { type Options } from 'react-markdown';

/** About two long conversations' worth of blocks. */
const KEPT_BLOCKS = 4000;

export interface ParsedMarkdown {
  render(key: string, options: Readonly<Options>, keep: boolean): ReactElement;
}

export function createParsedMarkdown(limit = KEPT_BLOCKS): ParsedMarkdown {
  const parsed = new Map<string, ReactElement>();
  return {
    render(key, options, keep) {
      const known = parsed.get(key);
      if (known) {
        // Most recently used last, so the oldest goes first when the cache is full.
        parsed.delete(key);
        parsed.set(key, known);
        return known;
      }
      const element = Markdown(options);
      if (keep) {
        parsed.set(key, element);
        if (parsed.size > limit) parsed.delete(parsed.keys().next().value as string);
      }
      return element;
    },
  };
}
