// Server-sent-event framing and the three events the chat stream speaks. The stream has no
// default event type, so a frame without an "event:" line carries nothing.
import type { ChatDoneEvent, ChatErrorKind, ChatStreamEvent } from './types.ts';
import type { CredentialSource, Usage } from '../../model/turn.ts';
import { credentialSources } from '../../model/turn.ts';

const frameBreak = '\n\n';

/** Every CRLF pair to a single LF, in one left-to-right pass; a lone CR stays as it is. */
function normaliseLineEnds(text: string): string {
  return text.includes('\r\n') ? text.replaceAll('\r\n', '\n') : text;
}

/** How many carriage returns `text` ends with. */
function trailingCrs(text: string): number {
  let at = text.length;
  while (at > 0 && text.charCodeAt(at - 1) === 0x0d) at--;
  return text.length - at;
}

/**
 * Cuts decoded text into frames at blank lines and parses each. Only the unfinished tail is kept
 * between chunks; a tail never closed by a blank line is simply never delivered.
 *
 * The rule is: append the chunk to the tail, turn every CRLF of the whole buffer into LF, cut at
 * blank lines. Applied literally, every chunk rescans the whole tail, so a frame that arrives over
 * many chunks (or a stream whose frames are never closed) costs its length once per chunk, and a
 * long reply freezes the page. The tail is therefore kept as a body that holds no CRLF pair, no
 * blank line and no final CR, followed by a count of held-back CRs: only the last of those can
 * pair with the next chunk's LF, so the chunk is normalised and searched on its own, and the body
 * is read again only once a frame in it is complete. The events and the tail are the rule's,
 * whatever the chunks.
 */
export class SseFrameDecoder {
  private body = '';
  private bodyEndsWithLf = false;
  private heldCrs = 0;
  /**
   * Set when the tail holds a CRLF pair, which one pass leaves behind only where a run of CRs
   * stood before an LF. The rule normalises the tail again on the next chunk, and so does this.
   */
  private literal = false;
  /** Where the last frame recognised by `deltaFrameAt` ended, after its blank line. */
  private deltaEnd = 0;
  /** The next backslash in the buffer at or after the frame being read; -1 when not yet looked for. */
  private backslashAt = -1;

  push(text: string): ChatStreamEvent[] {
    if (this.literal) {
      const buffer = normaliseLineEnds(this.pending + text);
      const firstBreak = buffer.indexOf(frameBreak);
      if (firstBreak === -1) {
        this.keep(buffer);
        return [];
      }
      return this.cut(buffer, firstBreak);
    }
    const body = this.body;
    const apartCrs = Math.max(0, this.heldCrs - 1);
    const fresh = normaliseLineEnds(this.heldCrs > 0 ? '\r' + text : text);
    let firstBreak = -1;
    if (apartCrs === 0 && this.bodyEndsWithLf && fresh.charCodeAt(0) === 0x0a) {
      firstBreak = body.length - 1;
    } else {
      const at = fresh.indexOf(frameBreak);
      if (at !== -1) firstBreak = body.length + apartCrs + at;
    }
    const crs = apartCrs > 0 ? '\r'.repeat(apartCrs) : '';
    if (firstBreak !== -1) return this.cut(body + crs + fresh, firstBreak);
    if (apartCrs > 0 && fresh.charCodeAt(0) === 0x0a) {
      // The held-back run now stands before an LF: a pair the next chunk's pass will take.
      this.keep(body + crs + fresh);
      return [];
    }
    const held = trailingCrs(fresh);
    if (held === fresh.length) {
      this.heldCrs = apartCrs + held;
      return [];
    }
    // Only appended to, never read, so the body's text is not copied again until it is cut.
    this.body = body + crs + fresh.slice(0, fresh.length - held);
    this.bodyEndsWithLf = fresh.charCodeAt(fresh.length - held - 1) === 0x0a;
    this.heldCrs = held;
    this.literal = fresh.includes('\r\n');
    return [];
  }

  /** Frames from the start of `buffer`, whose first blank line is at `firstBreak`. */
  private cut(buffer: string, firstBreak: number): ChatStreamEvent[] {
    const events: ChatStreamEvent[] = [];
    this.backslashAt = -1;
    let start = 0;
    for (;;) {
      const text = this.deltaFrameAt(buffer, start);
      if (text !== null) {
        events.push({ type: 'delta', text });
        start = this.deltaEnd;
        continue;
      }
      const end = buffer.indexOf(frameBreak, Math.max(start, firstBreak));
      if (end === -1) break;
      const event = parseSseFrame(buffer.slice(start, end));
      if (event) events.push(event);
      start = end + frameBreak.length;
    }
    this.keep(buffer.slice(start));
    return events;
  }

  /** Takes `tail`, which holds no blank line, as the whole unfinished tail. */
  private keep(tail: string): void {
    this.heldCrs = trailingCrs(tail);
    this.body = tail.slice(0, tail.length - this.heldCrs);
    this.bodyEndsWithLf = this.body.endsWith('\n');
    this.literal = tail.includes('\r\n');
  }

  /** The text of the delta frame starting at `start`, when it has the common form. */
  private deltaFrameAt(text: string, start: number): string | null {
    deltaFrame.lastIndex = start;
    if (!deltaFrame.test(text)) return null;
    this.deltaEnd = deltaFrame.lastIndex;
    const from = start + deltaOpening.length;
    // The frame ends with the closing quote, "}", and the blank line.
    const closingQuote = this.deltaEnd - 4;
    if (this.nextBackslash(text, from) > closingQuote) return text.slice(from, closingQuote);
    // The match admitted only JSON's own escapes, each complete, so they are decoded as they stand.
    let decoded = '';
    let piece = from;
    for (let at = this.backslashAt; at < closingQuote; at = this.nextBackslash(text, piece)) {
      const escaped = text.charCodeAt(at + 1);
      decoded += text.slice(piece, at);
      if (escaped === 0x75) {
        decoded += String.fromCharCode(Number.parseInt(text.slice(at + 2, at + 6), 16));
        piece = at + 6;
      } else {
        decoded += unescaped(escaped);
        piece = at + 2;
      }
    }
    return decoded + text.slice(piece, closingQuote);
  }

  /** The first backslash at or after `from`; looked up only forward, so one pass over the buffer. */
  private nextBackslash(text: string, from: number): number {
    if (this.backslashAt < from) {
      const at = text.indexOf('\\', from);
      this.backslashAt = at === -1 ? Infinity : at;
    }
    return this.backslashAt;
  }

  /** The text still waiting for its blank line. */
  get pending(): string {
    return this.heldCrs > 0 ? this.body + '\r'.repeat(this.heldCrs) : this.body;
  }
}

function isBlank(line: string): boolean {
  // Most lines start with a field name, and those are never blank.
  const first = line.charCodeAt(0);
  return line.length === 0 || ((first <= 0x20 || first === 0xa0 || first > 0x7f) && line.trim() === '');
}

export interface SseFields {
  event: string | null;
  /** The data lines joined with line feeds, or null when the frame has none. */
  data: string | null;
}

/** The event name and data of one frame; comments, blank lines and other fields are skipped. */
export function readSseFields(frame: string): SseFields {
  let event: string | null = null;
  let data: string | null = null;
  let from = 0;
  while (from <= frame.length) {
    let to = frame.indexOf('\n', from);
    if (to === -1) to = frame.length;
    const line = frame.slice(from, to);
    from = to + 1;
    if (line.startsWith(':') || isBlank(line)) continue;
    if (line.startsWith('event:')) {
      event = line.slice(6).trim();
    } else if (line.startsWith('data:')) {
      const value = line.charCodeAt(5) === 0x20 ? line.slice(6) : line.slice(5);
      data = data === null ? value : data + '\n' + value;
    }
  }
  return { event, data };
}

// Nearly every frame of a reply is a delta written as {"text":"..."} on one data line. Such a
// frame is recognised in place, blank line included, by one anchored match that admits exactly a
// valid JSON string. Line feeds are control characters, which the match does not admit inside the
// string, so it never runs past the frame's own blank line. Everything else (other spacing,
// further fields, a malformed escape) takes the general way; both ways give the same event.
const deltaOpening = 'event: delta\ndata: {"text":"';

/** The character a one-letter JSON escape stands for. */
function unescaped(letter: number): string {
  switch (letter) {
    case 0x62:
      return '\b';
    case 0x66:
      return '\f';
    case 0x6e:
      return '\n';
    case 0x72:
      return '\r';
    case 0x74:
      return '\t';
    default:
      // The quote, the backslash and the solidus stand for themselves.
      return String.fromCharCode(letter);
  }
}
const deltaFrame = /event: delta\ndata: \{"text":"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9A-Fa-f]{4}))*"\}\n\n/y;

/** One frame (without its closing blank line) to at most one event. */
export function parseSseFrame(frame: string): ChatStreamEvent | null {
  const { event, data } = readSseFields(frame);
  if (data === null || (event !== 'delta' && event !== 'done' && event !== 'error')) return null;
  let payload: unknown;
  try {
    payload = JSON.parse(data);
  } catch {
    return null;
  }
  // Only a JSON object carries fields; null, arrays and bare values are skipped.
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
  const record = payload as Record<string, unknown>;
  switch (event) {
    case 'delta':
      return typeof record.text === 'string' ? { type: 'delta', text: record.text } : null;
    case 'done':
      return doneEvent(record);
    case 'error':
      return {
        type: 'error',
        kind: errorKind(record.kind),
        reason: typeof record.reason === 'string' ? record.reason : 'Unspecified error',
      };
  }
}

function textOf(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

function errorKind(value: unknown): ChatErrorKind {
  return value === 'refused' || value === 'rate-limited' || value === 'bad-request' ? value : 'failed';
}

function isCredentialSource(value: unknown): value is CredentialSource {
  return typeof value === 'string' && (credentialSources as readonly string[]).includes(value);
}

function finite(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function usageOf(value: unknown): Usage | null {
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  const usage: Usage = {};
  if (finite(record.inputTokens)) usage.inputTokens = record.inputTokens;
  if (finite(record.outputTokens)) usage.outputTokens = record.outputTokens;
  if (finite(record.costUsd)) usage.costUsd = record.costUsd;
  return Object.keys(usage).length > 0 ? usage : null;
}

function doneEvent(record: Record<string, unknown>): ChatDoneEvent {
  const done: ChatDoneEvent = {
    type: 'done',
    servedModel: textOf(record.servedModel),
    provider: textOf(record.provider),
  };
  if (typeof record.requestId === 'string') done.requestId = record.requestId;
  if (isCredentialSource(record.credentialSource)) done.credentialSource = record.credentialSource;
  const usage = usageOf(record.usage);
  if (usage) done.usage = usage;
  return done;
}
