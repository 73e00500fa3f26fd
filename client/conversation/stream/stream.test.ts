import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { createChatStreamClient, httpFailure } from './stream.ts';
import type { ChatOutcome, ChatRequest, ChatStreamEvent } from './types.ts';
import type { FetchLike } from '../../frame/host.ts';

const request: ChatRequest = { messages: [{ role: 'user', content: 'Hi', turnId: 't1' }], modelId: 'gemini_eu', requestId: 'req-1' };
const utf8 = new TextEncoder();

interface Body {
  fetchImpl: FetchLike;
  /** Whether the client let go of the body (cancelled its reader). */
  released(): boolean;
  /** How many chunks the client pulled. */
  pulled(): number;
}

/** A response whose body hands out the given chunks one per read, as a network would. */
function bodyOf(chunks: readonly (string | Uint8Array)[], init: ResponseInit = { status: 200 }): Body {
  let released = false;
  let index = 0;
  const stream = new ReadableStream<Uint8Array>(
    {
      pull(controller) {
        const chunk = chunks[index++];
        if (chunk === undefined) return controller.close();
        controller.enqueue(typeof chunk === 'string' ? utf8.encode(chunk) : chunk);
      },
      cancel() {
        released = true;
      },
    },
    { highWaterMark: 0 },
  );
  return {
    fetchImpl: async () => new Response(stream, init),
    released: () => released,
    pulled: () => index,
  };
}

const noDefaultFetch: FetchLike = () => Promise.reject(new Error('no default request function in this test'));
const { streamChat, collectChatReply } = createChatStreamClient(noDefaultFetch);

async function eventsOf(body: Body): Promise<ChatStreamEvent[]> {
  const events: ChatStreamEvent[] = [];
  for await (const event of streamChat(request, { fetchImpl: body.fetchImpl })) events.push(event);
  return events;
}

const delta = (text: string) => `event: delta\ndata: ${JSON.stringify({ text })}\n\n`;
const done = 'event: done\ndata: {"servedModel":"gemini","provider":"vertex"}\n\n';

describe('the reply as one outcome', () => {
  it.each<[string, string[], ChatOutcome]>([
    [
      'deltas then done complete the reply',
      [delta('Hel'), delta('lo'), done],
      { status: 'complete', text: 'Hello', done: { type: 'done', servedModel: 'gemini', provider: 'vertex' } },
    ],
    [
      'a done frame not closed by a blank line before the body ends is lost',
      [delta('a'), delta('b'), 'event: done\ndata: {"servedModel":"m","provider":"p"}\n'],
      { status: 'failed', text: 'ab', reason: 'Stream ended before completion' },
    ],
    [
      'frames separated only by bare carriage returns never arrive',
      ['event: delta\rdata: {"text":"a"}\r\r', 'event: done\rdata: {}\r\r'],
      { status: 'failed', text: '', reason: 'Stream ended before completion' },
    ],
    [
      'a delta after done in the same chunk is not appended',
      [delta('a') + done + delta('late')],
      { status: 'complete', text: 'a', done: { type: 'done', servedModel: 'gemini', provider: 'vertex' } },
    ],
    [
      'an error of kind "refused" is refused, with the service\'s reason',
      [delta('I '), 'event: error\ndata: {"kind":"refused","reason":"Not clinical"}\n\n'],
      { status: 'refused', text: 'I ', reason: 'Not clinical' },
    ],
    [
      'an error of kind "rate-limited" is a failure, not rate-limited',
      ['event: error\ndata: {"kind":"rate-limited","reason":"slow"}\n\n'],
      { status: 'failed', text: '', reason: 'slow' },
    ],
    [
      'an error without a reason is unspecified',
      ['event: error\ndata: {"kind":"bad-request"}\n\n'],
      { status: 'failed', text: '', reason: 'Unspecified error' },
    ],
    [
      'an empty body ends before completion',
      [],
      { status: 'failed', text: '', reason: 'Stream ended before completion' },
    ],
  ])('%s', async (_name, chunks, outcome) => {
    expect(await collectChatReply(request, { fetchImpl: bodyOf(chunks).fetchImpl })).toStrictEqual(outcome);
  });

  it('calls onDelta once per delta with the piece and the whole text so far', async () => {
    const seen: [string, string][] = [];
    await collectChatReply(request, {
      fetchImpl: bodyOf([delta('a') + delta('b'), delta('c'), done]).fetchImpl,
      onDelta: (piece, text) => seen.push([piece, text]),
    });
    expect(seen).toStrictEqual([['a', 'a'], ['b', 'ab'], ['c', 'abc']]);
  });

  it('a request that cannot be issued fails with the failure\'s message', async () => {
    const unreachable: FetchLike = () => Promise.reject(new TypeError('connection refused'));
    expect(await eventsOf({ fetchImpl: unreachable, released: () => true, pulled: () => 0 })).toStrictEqual([
      { type: 'error', kind: 'failed', reason: 'connection refused' },
    ]);
    expect(await collectChatReply(request, { fetchImpl: () => Promise.reject('offline') })).toStrictEqual({
      status: 'failed',
      text: '',
      reason: 'offline',
    });
  });

  it('a request cancelled before it is issued is stopped, not failed', async () => {
    const controller = new AbortController();
    controller.abort();
    const honoursSignal: FetchLike = (_input, init) => Promise.reject(init?.signal?.reason ?? new Error('aborted'));
    expect(await collectChatReply(request, { fetchImpl: honoursSignal, signal: controller.signal })).toStrictEqual({
      status: 'stopped',
      text: '',
      reason: 'Stopped by user',
    });
    await expect(streamChat(request, { fetchImpl: honoursSignal, signal: controller.signal }).next()).rejects.toBeDefined();
  });
});

describe('HTTP failures', () => {
  it.each([
    [429, 'Too Many Requests', 'rate-limited', 'HTTP 429 Too Many Requests'],
    [400, 'Bad Request', 'bad-request', 'HTTP 400 Bad Request'],
    [401, '', 'bad-request', 'HTTP 401'],
    [499, 'Client Closed', 'bad-request', 'HTTP 499 Client Closed'],
    [500, 'Internal Server Error', 'failed', 'HTTP 500 Internal Server Error'],
    [503, 'Service Unavailable  ', 'failed', 'HTTP 503 Service Unavailable'],
    [302, 'Found', 'failed', 'HTTP 302 Found'],
    [399, '', 'failed', 'HTTP 399'],
    [600, '', 'failed', 'HTTP 600'],
  ])('status %i "%s" is %s with the reason "%s"', (status, text, kind, reason) => {
    expect(httpFailure(status, text)).toStrictEqual({ type: 'error', kind, reason });
  });

  it('a non-2xx response yields one error, and its body is let go unread', async () => {
    const body = bodyOf([delta('never')], { status: 429, statusText: 'Too Many Requests' });
    expect(await eventsOf(body)).toStrictEqual([{ type: 'error', kind: 'rate-limited', reason: 'HTTP 429 Too Many Requests' }]);
    expect(body.pulled()).toBe(0);
    expect(body.released()).toBe(true);
  });

  it('a 2xx response without a body is a failure', async () => {
    const noBody: FetchLike = async () => new Response(null, { status: 204, statusText: 'No Content' });
    expect(await collectChatReply(request, { fetchImpl: noBody })).toStrictEqual({
      status: 'failed',
      text: '',
      reason: 'HTTP 204 No Content',
    });
  });
});

describe('letting go of the body', () => {
  it('stops reading at the terminal event and releases the body although more would follow', async () => {
    const body = bodyOf([delta('a'), done, delta('more'), delta('and more')]);
    expect(await eventsOf(body)).toHaveLength(2);
    expect(body.pulled()).toBe(2);
    expect(body.released()).toBe(true);
  });

  it('pulls made without waiting for each other still get the events in order', async () => {
    const stream = streamChat(request, { fetchImpl: bodyOf([delta('a') + delta('b'), delta('c'), done]).fetchImpl });
    const results = await Promise.all([stream.next(), stream.next(), stream.next(), stream.next(), stream.next()]);
    expect(results.map((r) => (r.done ? 'end' : r.value.type === 'delta' ? r.value.text : r.value.type))).toStrictEqual(['a', 'b', 'c', 'done', 'end']);
  });

  it('a consumer that stops pulling releases the body', async () => {
    const body = bodyOf([delta('a'), delta('b'), delta('c'), done]);
    for await (const event of streamChat(request, { fetchImpl: body.fetchImpl })) {
      expect(event).toStrictEqual({ type: 'delta', text: 'a' });
      break;
    }
    expect(body.released()).toBe(true);
  });

  it('cancelling ends a read that the request function does not tie to the signal', async () => {
    // This body never ends by itself: only the client's own cancellation can stop the read.
    let released = false;
    const endless: FetchLike = async () =>
      new Response(
        new ReadableStream({
          start(controller) {
            controller.enqueue(utf8.encode(delta('a') + delta('b') + delta('c')));
          },
          cancel() {
            released = true;
          },
        }),
      );
    const controller = new AbortController();
    const outcome = await collectChatReply(request, {
      fetchImpl: endless,
      signal: controller.signal,
      onDelta: (_piece, text) => {
        if (text === 'abc') controller.abort();
      },
    });
    expect(outcome).toStrictEqual({ status: 'stopped', text: 'abc', reason: 'Stopped by user' });
    expect(released).toBe(true);
  });
});

describe('chunk boundaries', () => {
  // A valid stream: deltas of any text (astral characters included), then done, error or nothing,
  // written with LF or CRLF line ends and with comments between frames.
  const frameArb = fc.oneof(
    fc.string({ unit: 'binary', maxLength: 12 }).map((text) => ({ event: { type: 'delta', text } as ChatStreamEvent, comment: false })),
    fc.constant({ event: null, comment: true }),
  );
  const terminalArb = fc.constantFrom<ChatStreamEvent | null>(
    { type: 'done', servedModel: 'm', provider: 'p', usage: { costUsd: 0.25 } },
    { type: 'error', kind: 'refused', reason: 'no' },
    null,
  );

  function serialise(event: ChatStreamEvent | null, eol: string): string {
    if (event === null) return `: comment${eol}${eol}`;
    const { type, ...fields } = event;
    return `event: ${type}${eol}data: ${JSON.stringify(fields)}${eol}${eol}`;
  }

  function split(bytes: Uint8Array, cuts: number[]): Uint8Array[] {
    const points = [...new Set(cuts.map((c) => c % (bytes.length + 1)))].sort((a, b) => a - b);
    const chunks: Uint8Array[] = [];
    let from = 0;
    for (const point of [...points, bytes.length]) {
      if (point > from) chunks.push(bytes.slice(from, point));
      from = Math.max(from, point);
    }
    return chunks;
  }

  it('any split of a valid byte stream into chunks yields the same events and the same outcome', async () => {
    await fc.assert(
      fc.asyncProperty(
        fc.array(frameArb, { maxLength: 8 }),
        terminalArb,
        fc.constantFrom('\n', '\r\n'),
        fc.array(fc.nat(), { maxLength: 40 }),
        async (frames, terminal, eol, cuts) => {
          const text = frames.map((f) => serialise(f.event, eol)).join('') + (terminal ? serialise(terminal, eol) : '');
          const bytes = utf8.encode(text);
          const expected = [...frames.flatMap((f) => (f.event ? [f.event] : [])), ...(terminal ? [terminal] : [])];
          const whole = await eventsOf(bodyOf([bytes]));
          const chunked = await eventsOf(bodyOf(split(bytes, cuts)));
          expect(whole).toStrictEqual(expected);
          expect(chunked).toStrictEqual(expected);
          expect(await collectChatReply(request, { fetchImpl: bodyOf(split(bytes, cuts)).fetchImpl })).toStrictEqual(
            await collectChatReply(request, { fetchImpl: bodyOf([bytes]).fetchImpl }),
          );
        },
      ),
      { numRuns: 300 },
    );
  });

  it('a multi-byte character split across three chunks arrives whole', async () => {
    const bytes = utf8.encode(delta('🩺 ok') + done);
    const at = bytes.indexOf(0xf0);
    const chunks = [bytes.slice(0, at + 1), bytes.slice(at + 1, at + 3), bytes.slice(at + 3)];
    expect((await collectChatReply(request, { fetchImpl: bodyOf(chunks).fetchImpl })).text).toBe('🩺 ok');
  });
});
