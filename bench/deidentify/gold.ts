// Reads the marked messages into text and gold spans, and measures a de-identified text against
// them: which characters of the source were replaced, by what, and whether that hit anything
// identifying.
import { goldKinds, type EvaluationMessage, type GoldKind } from './evaluation-set.ts';

export interface GoldSpan {
  start: number;
  end: number;
  kind: GoldKind;
  text: string;
}

export interface ParsedMessage {
  message: EvaluationMessage;
  text: string;
  gold: GoldSpan[];
}

const MARK = /\{([a-z]):([^{}]*)\}/gu;

export function parseMessage(message: EvaluationMessage): ParsedMessage {
  let text = '';
  const gold: GoldSpan[] = [];
  let last = 0;
  for (const match of message.marked.matchAll(MARK)) {
    text += message.marked.slice(last, match.index);
    const kind = goldKinds[match[1]!];
    if (!kind) throw new Error(`${message.id}: unknown mark ${match[1]}`);
    gold.push({ start: text.length, end: text.length + match[2]!.length, kind, text: match[2]! });
    text += match[2]!;
    last = match.index + match[0].length;
  }
  text += message.marked.slice(last);
  if (/[{}]/u.test(text)) throw new Error(`${message.id}: a mark is not closed`);
  return { message, text, gold };
}

export interface Replacement {
  start: number;
  end: number;
  placeholder: string;
}

const escape = (s: string) => s.replace(/[\\^$.*+?()[\]{}|/]/gu, '\\$&');

/**
 * Where in the source each placeholder of the output stands. The output is the source with
 * spans put in place of placeholders, so matching it back as a pattern (each placeholder one of
 * the originals listed for it) finds them; this knows nothing of how the engine found them.
 */
export function alignReplacements(
  source: string,
  output: string,
  entries: readonly { placeholder: string; original: string }[],
): Replacement[] {
  const unique = [...new Set(entries.map((e) => e.placeholder))].filter((p) => p !== '').sort((a, b) => b.length - a.length);
  // Each placeholder stands for one of the originals recorded under it (in any letter case):
  // reading it so keeps two neighbouring placeholders from trading text between them.
  const originals = new Map<string, string[]>();
  for (const e of entries) originals.set(e.placeholder, [...(originals.get(e.placeholder) ?? []), e.original]);
  const groupFor = (placeholder: string) =>
    `(${[...new Set(originals.get(placeholder) ?? [])].sort((a, b) => b.length - a.length).map(escape).join('|')})`;
  if (unique.length === 0) {
    if (source !== output) throw new Error('output differs from source with no placeholders');
    return [];
  }
  const splitter = new RegExp(unique.map(escape).join('|'), 'gu');
  const parts: ({ literal: string } | { placeholder: string })[] = [];
  let last = 0;
  for (const match of output.matchAll(splitter)) {
    parts.push({ literal: output.slice(last, match.index) });
    parts.push({ placeholder: match[0] });
    last = match.index + match[0].length;
  }
  parts.push({ literal: output.slice(last) });
  const pattern = new RegExp(`^${parts.map((p) => ('literal' in p ? escape(p.literal) : groupFor(p.placeholder))).join('')}$`, 'diu');
  const match = pattern.exec(source);
  if (!match?.indices) throw new Error('output does not align with its source');
  const placed = parts.filter((p): p is { placeholder: string } => 'placeholder' in p);
  return placed.map((p, i) => {
    const [start, end] = match.indices![i + 1]!;
    return { start, end, placeholder: p.placeholder };
  });
}

const LETTER_OR_DIGIT = /[\p{L}\p{Nd}]/u;

/** A gold span is recalled when every letter and digit of it was replaced. */
export function isRecalled(source: string, span: GoldSpan, replaced: Uint8Array): boolean {
  for (let i = span.start; i < span.end; i += 1) {
    if (LETTER_OR_DIGIT.test(source[i]!) && replaced[i] !== 1) return false;
  }
  return true;
}

export function overlapsGold(replacement: Replacement, gold: readonly GoldSpan[]): boolean {
  return gold.some((span) => replacement.start < span.end && span.start < replacement.end);
}
