// Reference links and footnotes across blocks. A reply is rendered block by block, so a
// reference in one block and its definition in another would never meet: every block is rendered
// with the reply's collected link definitions, and footnotes are numbered over the whole reply and
// drawn once, after the last block.
import { endsInOpenFence, fenceOpening } from './blocks.ts';

const LINK_DEFINITION = /^ {0,3}\[((?:[^\]\\^]|\\.)(?:[^\]\\]|\\.)*)\]:[ \t]*\S/;
const FOOTNOTE_DEFINITION = /^ {0,3}\[\^([^\]\s]+)\]:[ \t]?(.*)$/;
const FOOTNOTE_REFERENCE = /\[\^([^\]\s]+)\](?!:)/g;

/** The in-page address a footnote reference links to; the surface maps it to an element id. */
export const FOOTNOTE_HREF_PREFIX = '#footnote-';

export interface Footnote {
  label: string;
  number: number;
  text: string;
}

export interface ReplyDefinitions {
  /** Every link reference definition of the reply, one per line. */
  links: string[];
  /** Referenced footnotes in the order of their first reference. */
  footnotes: Footnote[];
}

/** What one block defines and cites, found once per block text. */
interface BlockDefinitions {
  links: string[];
  footnoteText: [label: string, text: string][];
  /** Footnote labels cited, in order, definitions and code spans left out. */
  references: string[];
}

/** Block lines with what lies in fenced code left out. */
function proseLines(block: string): string[] {
  if (fenceOpening(block.split('\n')[0] ?? '') !== null) return [];
  return block.split('\n');
}

// Inline code keeps its text: a "[^1]" between backticks is not a reference.
function outsideCodeSpans(line: string, visit: (text: string) => string): string {
  return line
    .split(/(`+[^`]*`+)/)
    .map((part, index) => (index % 2 === 1 ? part : visit(part)))
    .join('');
}

function scanBlock(block: string): BlockDefinitions {
  const scan: BlockDefinitions = { links: [], footnoteText: [], references: [] };
  const lines = proseLines(block);
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i] as string;
    const footnote = FOOTNOTE_DEFINITION.exec(line);
    if (footnote) {
      const body = [footnote[2] as string];
      // Continuation lines belong to the definition, yet a reference in them still counts.
      while (i + 1 < lines.length && /^( {2,}|\t)\S/.test(lines[i + 1] as string)) {
        i += 1;
        body.push((lines[i] as string).trim());
        if (!FOOTNOTE_DEFINITION.test(lines[i] as string)) collectReferences(lines[i] as string, scan.references);
      }
      scan.footnoteText.push([footnote[1] as string, body.join('\n')]);
      continue;
    }
    if (LINK_DEFINITION.test(line)) scan.links.push(line.trim());
    collectReferences(line, scan.references);
  }
  return scan;
}

function collectReferences(line: string, into: string[]): void {
  if (!line.includes('[^')) return;
  outsideCodeSpans(line, (text) => {
    for (const match of text.matchAll(FOOTNOTE_REFERENCE)) into.push(match[1] as string);
    return text;
  });
}

function combine(scans: readonly BlockDefinitions[]): ReplyDefinitions {
  const links: string[] = [];
  const footnoteText = new Map<string, string>();
  for (const scan of scans) {
    links.push(...scan.links);
    for (const [label, text] of scan.footnoteText) if (!footnoteText.has(label)) footnoteText.set(label, text);
  }
  const footnotes: Footnote[] = [];
  const seen = new Set<string>();
  if (footnoteText.size > 0) {
    for (const scan of scans) {
      for (const label of scan.references) {
        const body = footnoteText.get(label);
        if (body === undefined || seen.has(label)) continue;
        seen.add(label);
        footnotes.push({ label, number: footnotes.length + 1, text: body });
      }
    }
  }
  return { links, footnotes };
}

export function collectDefinitions(blocks: readonly string[]): ReplyDefinitions {
  return combine(blocks.map(scanBlock));
}

function sameDefinitions(a: ReplyDefinitions, b: ReplyDefinitions): boolean {
  return (
    a.links.length === b.links.length &&
    a.links.every((line, index) => line === b.links[index]) &&
    a.footnotes.length === b.footnotes.length &&
    a.footnotes.every((footnote, index) => {
      const other = b.footnotes[index] as Footnote;
      return footnote.label === other.label && footnote.number === other.number && footnote.text === other.text;
    })
  );
}

/** Collects the definitions of a reply frame after frame. */
export interface DefinitionsCollector {
  /**
   * The same as `collectDefinitions(blocks)`, scanning only blocks it has not seen; while the
   * definitions stay as they were, the very same object comes back.
   */
  collect(blocks: readonly string[]): ReplyDefinitions;
}

export function createDefinitionsCollector(): DefinitionsCollector {
  let scans = new Map<string, BlockDefinitions>();
  let last: ReplyDefinitions = { links: [], footnotes: [] };
  return {
    collect(blocks) {
      const next = new Map<string, BlockDefinitions>();
      const found = blocks.map((block) => {
        const scan = next.get(block) ?? scans.get(block) ?? scanBlock(block);
        next.set(block, scan);
        return scan;
      });
      scans = next;
      const definitions = combine(found);
      if (!sameDefinitions(definitions, last)) last = definitions;
      return last;
    },
  };
}

export const footnoteHref = (label: string): string => `${FOOTNOTE_HREF_PREFIX}${encodeURIComponent(label)}`;

/**
 * The Markdown a block is rendered from: its footnote definitions taken out (they are drawn once,
 * at the end), each reference to a known footnote turned into a numbered in-page link, and the
 * reply's link definitions appended when the block may use one.
 */
export function blockSource(block: string, definitions: ReplyDefinitions): string {
  if (fenceOpening(block.split('\n')[0] ?? '') !== null) return block;
  const numbers = new Map(definitions.footnotes.map((footnote) => [footnote.label, footnote.number]));
  const kept: string[] = [];
  const lines = block.split('\n');
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i] as string;
    if (FOOTNOTE_DEFINITION.test(line)) {
      while (i + 1 < lines.length && /^( {2,}|\t)\S/.test(lines[i + 1] as string)) i += 1;
      continue;
    }
    kept.push(
      numbers.size === 0
        ? line
        : outsideCodeSpans(line, (text) =>
            text.replace(FOOTNOTE_REFERENCE, (whole, label: string) => {
              const number = numbers.get(label);
              return number === undefined ? whole : `[${number}](${footnoteHref(label)})`;
            }),
          ),
    );
  }
  let source = kept.join('\n');
  if (definitions.links.length > 0 && source.includes('[') && !endsInOpenFence(source)) {
    const own = new Set(lines.map((line) => line.trim()));
    const lowered = source.toLowerCase();
    const used = definitions.links.filter((line) => {
      const label = LINK_DEFINITION.exec(line)?.[1]?.toLowerCase();
      return label !== undefined && !own.has(line) && lowered.includes(`[${label}]`);
    });
    if (used.length > 0) source = `${source}\n\n${used.join('\n')}`;
  }
  return source;
}
