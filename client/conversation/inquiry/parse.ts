// Reply text into blocks: text segments become text blocks, valid fences become inquiries, and
// every text that reaches the screen has its placeholders turned back into what they replaced —
// except inside link addresses, where a restored name would leave the device with the first click.
import type { Block, InquiryBlock, TextBlock } from '../../model/turn.ts';
import { isoTime, inquiryBlockId, segmentBlockId } from '../../model/ids.ts';
import type { RedactionEntry } from '../../privacy/deidentify.ts';
import { reidentifyText } from '../../privacy/deidentify.ts';
import type { Inquiry, InquiryQuestion } from '../../model/inquiry.ts';
import { splitReplySegments } from './segments.ts';
import { restoreOutsideAddresses } from '../markdown/links.ts';
import { validateInquiryJson, type InquiryDefinition } from './validate.ts';

export const MALFORMED_INQUIRY_TEXT = "The assistant tried to ask a structured question, but it couldn't be displayed.";

/** How many turns keep their last blocks, so that unchanged blocks stay the same objects. */
export const BLOCK_CACHE_TURNS = 4;

export interface ParseReplyOptions {
  /** The request's redaction list; empty or absent for text that never left the device. */
  redactions?: readonly RedactionEntry[] | null;
  /** Milliseconds since the epoch: the issue time of the inquiries found. */
  now: number;
  /** The final render of a reply that completed. */
  terminal: boolean;
}

export interface ParsedReply {
  blocks: Block[];
  inquiries: Inquiry[];
  /** The texts of the text blocks joined by line feeds. */
  visibleText: string;
  malformedInquiries: number;
}

export interface ReplyParser {
  parse(turnId: string, text: string, options: ParseReplyOptions): ParsedReply;
}

interface CachedText {
  source: string;
  redactions: readonly RedactionEntry[];
  block: TextBlock;
}

const NO_REDACTIONS: readonly RedactionEntry[] = Object.freeze([]);

function restorer(redactions: readonly RedactionEntry[]): (text: string) => string {
  return redactions.length === 0 ? (text) => text : (text) => reidentifyText(text, redactions);
}

function restoreQuestion(question: InquiryQuestion, restore: (text: string) => string): InquiryQuestion {
  return {
    ...question,
    prompt: restore(question.prompt),
    options: question.options.map((option) => ({
      ...option,
      label: restore(option.label),
      ...(option.detail !== undefined ? { detail: restore(option.detail) } : {}),
    })),
  };
}

/** The pending inquiry a valid fence defines, its texts restored. */
export function inquiryFromDefinition(
  definition: InquiryDefinition,
  turnId: string,
  ordinal: number,
  now: number,
  restore: (text: string) => string = (text) => text,
): Inquiry {
  const common = {
    id: definition.id ?? inquiryBlockId(turnId, ordinal),
    turnId,
    issuedAt: isoTime(now),
    state: 'pending' as const,
  };
  if (definition.kind === 'permission') {
    return {
      ...common,
      kind: 'permission',
      prompt: restore(definition.prompt),
      acceptLabel: restore(definition.acceptLabel),
      declineLabel: restore(definition.declineLabel),
      tone: definition.tone,
      reversible: true,
      ...(definition.detail !== undefined ? { detail: restore(definition.detail) } : {}),
      ...(definition.expiresInSeconds !== undefined ? { expiresAt: isoTime(now + definition.expiresInSeconds * 1000) } : {}),
    };
  }
  return {
    ...common,
    kind: 'question-set',
    questions: definition.questions.map((question) => restoreQuestion(question, restore)),
    ...(definition.title !== undefined ? { title: restore(definition.title) } : {}),
  };
}

function parseFence(raw: string): InquiryDefinition | null {
  try {
    return validateInquiryJson(JSON.parse(raw));
  } catch {
    return null;
  }
}

/**
 * A parser with its own block cache. The reply flow parses the same growing text once per display
 * frame; text blocks whose id and text did not change come back as the very same objects, and
 * their text is not restored again.
 */
export function createReplyParser(cacheTurns = BLOCK_CACHE_TURNS): ReplyParser {
  const cache = new Map<string, Map<string, CachedText>>();

  function remember(turnId: string, entries: Map<string, CachedText>): void {
    cache.delete(turnId);
    cache.set(turnId, entries);
    while (cache.size > cacheTurns) {
      const oldest = cache.keys().next().value;
      if (oldest === undefined) break;
      cache.delete(oldest);
    }
  }

  function parse(turnId: string, text: string, options: ParseReplyOptions): ParsedReply {
    const redactions = options.redactions && options.redactions.length > 0 ? options.redactions : NO_REDACTIONS;
    const restore = restorer(redactions);
    const previous = cache.get(turnId);
    const next = new Map<string, CachedText>();
    const blocks: Block[] = [];
    const inquiries: Inquiry[] = [];
    const visible: string[] = [];
    let malformed = 0;

    // `source` is what the block was made from; the malformed sentence is marked apart so that it
    // never equals a segment that happens to read the same.
    const addText = (id: string, source: string, make: () => string): void => {
      const known = previous?.get(id);
      let block: TextBlock | null = null;
      if (known && known.source === source && known.redactions === redactions) {
        block = known.block;
      } else {
        const content = make();
        if (content === '') return;
        block = known && known.block.text === content ? known.block : { id, type: 'text', text: content };
      }
      next.set(id, { source, redactions, block });
      blocks.push(block);
      visible.push(block.text);
    };
    const addMalformed = (id: string): void => addText(id, '\u0000malformed', () => MALFORMED_INQUIRY_TEXT);

    const split = splitReplySegments(text);
    let ordinal = 0;
    split.segments.forEach((segment, index) => {
      const id = segmentBlockId(turnId, index);
      if (segment.kind === 'text') {
        addText(id, segment.text, () => restoreOutsideAddresses(segment.text, restore).trim());
        return;
      }
      ordinal += 1;
      if (!segment.closed) {
        if (options.terminal) {
          malformed += 1;
          addMalformed(id);
        }
        return;
      }
      const definition = parseFence(segment.raw);
      if (!definition) {
        malformed += 1;
        if (options.terminal) addMalformed(id);
        return;
      }
      const inquiry = inquiryFromDefinition(definition, turnId, ordinal, options.now, restore);
      const block: InquiryBlock = { id: inquiry.id, type: 'inquiry', inquiry };
      inquiries.push(inquiry);
      blocks.push(block);
    });

    if (options.terminal && split.heldBack !== null) {
      const heldBack = split.heldBack;
      addText(segmentBlockId(turnId, split.segments.length), heldBack, () => restoreOutsideAddresses(heldBack, restore).trim());
    }

    remember(turnId, next);
    return { blocks, inquiries, visibleText: visible.join('\n'), malformedInquiries: malformed };
  }

  return { parse };
}

const sharedParser = createReplyParser();

/** Parses with the client's one block cache. */
export function parseReplyText(turnId: string, text: string, options: ParseReplyOptions): ParsedReply {
  return sharedParser.parse(turnId, text, options);
}

/**
 * The final render of a reply that did not complete: inquiries it still holds can no longer be
 * answered, so the pending ones become superseded.
 */
export function supersedeUnfinished(parsed: ParsedReply): ParsedReply {
  if (parsed.inquiries.length === 0) return parsed;
  const settle = (inquiry: Inquiry): Inquiry => (inquiry.state === 'pending' ? { ...inquiry, state: 'superseded' } : inquiry);
  return {
    ...parsed,
    inquiries: parsed.inquiries.map(settle),
    blocks: parsed.blocks.map((block) => (block.type === 'inquiry' ? { ...block, inquiry: settle(block.inquiry) } : block)),
  };
}
