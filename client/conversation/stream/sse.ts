// Server-sent-event framing and the three events the chat stream speaks. The stream has no
// default event type, so a frame without an "event:" line carries nothing.
import type { ChatDoneEvent, ChatErrorKind, ChatStreamEvent, CredentialSource, Usage } from './types';
import { credentialSources } from './types';

const frameBreak = '\n\n';

/**
 * Cuts decoded text into frames at blank lines and parses each. Only the unfinished tail is kept
 * between chunks; a tail never closed by a blank line is simply never delivered.
 */
export class SseFrameDecoder {
  private buffer = '';

  push(text: string): ChatStreamEvent[] {
    let buffer = this.buffer + text;
    // Over the whole buffer, not the chunk: a CR at the end of one chunk and its LF at the start
    // of the next must still make one line break. A lone CR is not a break at all.
    if (buffer.includes('\r\n')) buffer = buffer.replaceAll('\r\n', '\n');
    const events: ChatStreamEvent[] = [];
    let start = 0;
    let end = buffer.indexOf(frameBreak);
    while (end !== -1) {
      const event = parseSseFrame(buffer.slice(start, end));
      if (event) events.push(event);
      start = end + frameBreak.length;
      end = buffer.indexOf(frameBreak, start);
    }
    this.buffer = start === 0 ? buffer : buffer.slice(start);
    return events;
  }

  /** The text still waiting for its blank line. */
  get pending(): string {
    return this.buffer;
  }
}

function isBlank(line: string): boolean {
  return line.trim() === '';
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
  for (const line of frame.split('\n')) {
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
