// Posting one chat request and reading its reply as events. The request function is handed in,
// so the same reading runs over the web view's fetch, an in-process handler or a test server.
import { catalogueModel, routeHeaders } from '../../connections/catalogue.ts';
import { SseFrameDecoder } from './sse.ts';
import type { ChatErrorEvent, ChatOutcome, ChatRequest, ChatStreamEvent, CollectChatReplyOptions, StreamChatOptions } from './types.ts';
import type { FetchLike } from '../../frame/host.ts';

export const defaultChatPath = '/api/chat';

export const stoppedReason = 'Stopped by user';
export const unfinishedReason = 'Stream ended before completion';

/** The failure's own message, or its text form when it carries none. */
export function failureMessage(error: unknown): string {
  if (error && typeof error === 'object' && 'message' in error && typeof error.message === 'string') {
    return error.message;
  }
  return String(error);
}

/** The body, with its keys in wire order whatever order the caller built the record in. */
export function chatRequestBody(request: ChatRequest): string {
  return JSON.stringify({
    messages: request.messages.map((m) =>
      m.turnId === undefined ? { role: m.role, content: m.content } : { role: m.role, content: m.content, turnId: m.turnId },
    ),
    modelId: request.modelId,
    requestId: request.requestId,
  });
}

/** Later entries win: defaults, then the model's route headers, then the caller's (lower-cased). */
export function chatRequestHeaders(modelId: string, callerHeaders?: Readonly<Record<string, string>>): Record<string, string> {
  const headers: Record<string, string> = { 'content-type': 'application/json', accept: 'text/event-stream' };
  for (const [name, value] of Object.entries(routeHeaders(catalogueModel(modelId)))) headers[name.toLowerCase()] = value;
  for (const [name, value] of Object.entries(callerHeaders ?? {})) headers[name.toLowerCase()] = value;
  return headers;
}

export function httpFailure(status: number, statusText: string): ChatErrorEvent {
  const kind = status === 429 ? 'rate-limited' : status >= 400 && status <= 499 ? 'bad-request' : 'failed';
  return { type: 'error', kind, reason: `HTTP ${status} ${statusText}`.trimEnd() };
}

/** The events of one reply, pulled one at a time; `return` lets go of the response body. */
export interface ChatEventStream extends AsyncIterableIterator<ChatStreamEvent> {
  return(): Promise<IteratorResult<ChatStreamEvent, undefined>>;
}

export interface ChatStreamClient {
  streamChat(request: ChatRequest, options?: StreamChatOptions): ChatEventStream;
  collectChatReply(request: ChatRequest, options?: CollectChatReplyOptions): Promise<ChatOutcome>;
}

/**
 * Hands out the events of each chunk one by one. The network is read a chunk at a time, but a
 * reply is hundreds of thousands of small events, so those already decoded are handed out without
 * another trip through the reading machinery.
 */
function eventsOf(batches: AsyncGenerator<ChatStreamEvent[], void, undefined>): ChatEventStream {
  let queue: ChatStreamEvent[] = [];
  let index = 0;
  let finished = false;
  let pulling: Promise<IteratorResult<ChatStreamEvent, undefined>> | null = null;
  const ended: IteratorResult<ChatStreamEvent, undefined> = Object.freeze({ value: undefined, done: true });

  const stream: ChatEventStream = {
    [Symbol.asyncIterator]: () => stream,
    next() {
      if (pulling) return pulling.then(() => stream.next());
      if (index < queue.length) return Promise.resolve({ value: queue[index++]!, done: false });
      if (finished) return Promise.resolve(ended);
      pulling = batches.next().then(
        (batch) => {
          pulling = null;
          if (batch.done) {
            finished = true;
            return ended;
          }
          queue = batch.value;
          index = 0;
          return stream.next();
        },
        (error: unknown) => {
          pulling = null;
          finished = true;
          throw error;
        },
      );
      return pulling;
    },
    async return() {
      finished = true;
      queue = [];
      await batches.return(undefined);
      return ended;
    },
  };
  return stream;
}

/** Characters of pieces joined into one compact segment at a time. */
const segmentLength = 1 << 16;

/**
 * The text of a reply as it is collected. A delta is cut out of its decoded chunk, and in V8 a
 * cut-out string keeps the whole chunk alive, as does a text appended from such pieces: a long
 * reply would hold its stream several times over. Pieces are therefore joined into compact
 * segments as they come (joining copies them out of their chunks, which can then go). The text,
 * for a listener as for the outcome, is the segments so far followed by the last few pieces, so
 * the two share their segments and neither holds more than a segment's worth of chunks.
 */
function createReplyText() {
  let pieces: string[] = [];
  let pending = 0;
  let segments = '';
  let tail = '';
  return {
    append(piece: string): void {
      pieces.push(piece);
      pending += piece.length;
      tail += piece;
      if (pending < segmentLength) return;
      segments += pieces.join('');
      pieces = [];
      pending = 0;
      tail = '';
    },
    soFar: () => segments + tail,
    text: () => segments + pieces.join(''),
  };
}

export function createChatStreamClient(defaultFetch: FetchLike): ChatStreamClient {
  /** The reply as batches of events, one batch per chunk that completed at least one frame. */
  async function* eventBatches(
    request: ChatRequest,
    options: StreamChatOptions,
  ): AsyncGenerator<ChatStreamEvent[], void, undefined> {
    const { signal } = options;
    const fetchImpl = options.fetchImpl ?? defaultFetch;
    let response: Response;
    try {
      response = await fetchImpl(options.endpoint ?? defaultChatPath, {
        method: 'POST',
        headers: chatRequestHeaders(request.modelId, options.headers),
        body: chatRequestBody(request),
        ...(signal ? { signal } : {}),
      });
    } catch (error) {
      // A cancelled request is the caller's own doing: let it surface as such.
      if (signal?.aborted) throw error;
      yield [{ type: 'error', kind: 'failed', reason: failureMessage(error) }];
      return;
    }
    if (!response.ok || response.body === null) {
      const failure = httpFailure(response.status, response.statusText);
      void response.body?.cancel().catch(() => undefined);
      yield [failure];
      return;
    }

    const reader = response.body.getReader();
    let released = false;
    const release = async () => {
      if (released) return;
      released = true;
      try {
        await reader.cancel();
      } catch {
        // The body is being let go either way.
      }
    };
    // Not every request function ties the body to the signal (an in-process handler's stream does
    // not), so cancelling the signal also cancels the reader, which ends the pending read.
    const onAbort = () => void release();
    signal?.addEventListener('abort', onAbort, { once: true });
    const utf8 = new TextDecoder('utf-8');
    const frames = new SseFrameDecoder();
    try {
      if (signal?.aborted) return;
      for (;;) {
        const chunk = await reader.read();
        if (chunk.done) return;
        const events = frames.push(utf8.decode(chunk.value, { stream: true }));
        if (events.length === 0) continue;
        // The first terminal event ends the reply; whatever follows it, even in this chunk, is
        // dropped and the body let go before the event is handed on.
        const terminal = events.findIndex((event) => event.type !== 'delta');
        if (terminal !== -1) {
          await release();
          yield events.slice(0, terminal + 1);
          return;
        }
        yield events;
      }
    } finally {
      signal?.removeEventListener('abort', onAbort);
      await release();
    }
  }

  function streamChat(request: ChatRequest, options: StreamChatOptions = {}): ChatEventStream {
    return eventsOf(eventBatches(request, options));
  }

  async function collectChatReply(request: ChatRequest, options: CollectChatReplyOptions = {}): Promise<ChatOutcome> {
    const { onDelta, ...streamOptions } = options;
    const cancelled = () => options.signal?.aborted === true;
    const collected = createReplyText();
    try {
      for await (const event of streamChat(request, streamOptions)) {
        if (event.type === 'delta') {
          collected.append(event.text);
          onDelta?.(event.text, collected.soFar());
        } else if (event.type === 'done') {
          return { status: 'complete', text: collected.text(), done: event };
        } else {
          return { status: event.kind === 'refused' ? 'refused' : 'failed', text: collected.text(), reason: event.reason };
        }
      }
    } catch (error) {
      if (cancelled()) return { status: 'stopped', text: collected.text(), reason: stoppedReason };
      return { status: 'failed', text: collected.text(), reason: failureMessage(error) };
    }
    if (cancelled()) return { status: 'stopped', text: collected.text(), reason: stoppedReason };
    return { status: 'failed', text: collected.text(), reason: unfinishedReason };
  }

  return { streamChat, collectChatReply };
}
