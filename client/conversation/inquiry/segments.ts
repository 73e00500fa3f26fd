// Reply text is split at inquiry fences. A fence opens with a line that is exactly the tag line
// and closes with a line of three backticks; while a reply streams, a last line that may still
// grow into the tag line is held back so that it never flashes on screen.

export const INQUIRY_TAG_LINE = '```parley:inquiry';
export const FENCE_CLOSE_LINE = '```';

export type ReplySegment =
  | { kind: 'text'; text: string }
  | { kind: 'fence'; raw: string; closed: boolean };

export interface SplitReply {
  segments: ReplySegment[];
  /** The text ends inside a fence or in a held-back beginning of the tag line. */
  endsInPendingDirective: boolean;
  /** The held-back last line, null when nothing was held back. */
  heldBack: string | null;
}

const trimEnd = (line: string): string => line.trimEnd();

function isTagPrefix(line: string): boolean {
  const trimmed = trimEnd(line);
  return trimmed.length > 0 && INQUIRY_TAG_LINE.startsWith(trimmed);
}

export function splitReplySegments(text: string): SplitReply {
  const lines = text.split('\n');
  const last = lines.length - 1;
  const segments: ReplySegment[] = [];
  let current = '';
  let fence: string[] | null = null;
  let pending = false;
  let heldBack: string | null = null;

  for (let i = 0; i <= last; i += 1) {
    const line = lines[i]!;
    if (fence !== null) {
      if (trimEnd(line) === FENCE_CLOSE_LINE) {
        segments.push({ kind: 'fence', raw: fence.join('\n'), closed: true });
        fence = null;
        continue;
      }
      fence.push(line);
      continue;
    }
    if (trimEnd(line) === INQUIRY_TAG_LINE) {
      segments.push({ kind: 'text', text: current });
      current = '';
      fence = [];
      continue;
    }
    if (i === last) {
      if (line.trim() !== '' && isTagPrefix(line)) {
        heldBack = line;
        pending = true;
      } else {
        current += line;
      }
      continue;
    }
    current += `${line}\n`;
  }

  if (fence !== null) {
    segments.push({ kind: 'fence', raw: fence.join('\n'), closed: false });
    pending = true;
  } else {
    segments.push({ kind: 'text', text: current });
  }
  return { segments, endsInPendingDirective: pending, heldBack };
}
