// A block that is one fenced code block, read without a parse: its language and its code as the
// full parse gives them. A reply's code grows line by line while it streams, and drawing it
// straight from this costs nothing like parsing it again at every frame.
import { closesFence, fenceOpening } from './blocks.ts';

export interface CodeFence {
  /** The first word of the info string, when it is a plain one; null without one. */
  language: string | null;
  /** The code, each line ended by a line feed, as the parse gives it. */
  code: string;
}

// An opening fence at the start of its line with at most a plain language word and other words.
const PLAIN_OPENING = /^(`{3,}|~{3,})[ \t]*([\w+#.-]*)(?:[ \t]+[^`]*)?$/;

/** The code block a block is, when it is one (closed on its last line, or still open); else null. */
export function readCodeFence(block: string): CodeFence | null {
  const lines = block.split('\n');
  const opening = lines[0] as string;
  const fence = fenceOpening(opening);
  const plain = PLAIN_OPENING.exec(opening);
  if (!fence || !plain) return null;
  let end = lines.length;
  for (let i = 1; i < lines.length; i += 1) {
    if (closesFence(lines[i] as string, fence)) {
      if (i !== lines.length - 1) return null;
      end = i;
    }
  }
  const content = lines.slice(1, end);
  return { language: plain[2] ? (plain[2] as string) : null, code: content.length > 0 ? `${content.join('\n')}\n` : '' };
}
