import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { SseFrameDecoder, parseSseFrame, readSseFields } from './sse.ts';

describe('reading the fields of one frame', () => {
  it.each([
    ['one space after the colon is dropped', 'data: x', 'x'],
    ['a data line with two spaces after the colon keeps one', 'data:  x', ' x'],
    ['a data line with no space after the colon loses nothing', 'data:x', 'x'],
    ['data lines are joined with a line feed', 'data: {"text":\ndata: "a"}', '{"text":\n"a"}'],
    ['an empty data line still counts as a line', 'data: a\ndata:\ndata: b', 'a\n\nb'],
    ['comments, id and retry fields and blank lines are skipped', ': hi\nid: 7\n   \nretry: 10\ndata: a', 'a'],
    ['a line that only begins with spaces before "data:" is not a data line', ' data: a', null],
  ])('%s', (_name, frame, data) => {
    expect(readSseFields(frame).data).toBe(data);
  });

  it('takes the last event name, with surrounding blanks removed', () => {
    expect(readSseFields('event: done\nevent:   delta  \ndata: {}').event).toBe('delta');
  });
});

describe('turning a frame into an event', () => {
  it.each([
    ['a delta', 'event: delta\ndata: {"text":"Hello"}', { type: 'delta', text: 'Hello' }],
    ['a JSON object written across two data lines is one delta', 'event: delta\ndata: {"text":\ndata: "two lines"}', { type: 'delta', text: 'two lines' }],
    ['a frame with data but no "event:" line yields nothing', 'data: {"text":"x"}', null],
    ['a frame without data yields nothing', 'event: delta', null],
    ['an unknown event name yields nothing', 'event: message\ndata: {"text":"x"}', null],
    ['bad JSON yields nothing', 'event: delta\ndata: {"text":', null],
    ['JSON null yields nothing', 'event: done\ndata: null', null],
    ['a JSON array yields nothing', 'event: done\ndata: []', null],
    ['a JSON string yields nothing', 'event: delta\ndata: "text"', null],
    ['a delta whose text is not a string yields nothing', 'event: delta\ndata: {"text":3}', null],
    ['a delta may be empty', 'event: delta\ndata: {"text":""}', { type: 'delta', text: '' }],
    [
      'a done without served model or provider has empty strings for both',
      'event: done\ndata: {}',
      { type: 'done', servedModel: '', provider: '' },
    ],
    [
      'done values that are not strings are turned into strings; null counts as absent',
      'event: done\ndata: {"servedModel":42,"provider":null}',
      { type: 'done', servedModel: '42', provider: '' },
    ],
    [
      'a done keeps a string request id, a known credential source and a usage',
      'event: done\ndata: {"servedModel":"m","provider":"p","requestId":"req-1","credentialSource":"server-env","usage":{"inputTokens":10,"outputTokens":5,"costUsd":0.01}}',
      {
        type: 'done',
        servedModel: 'm',
        provider: 'p',
        requestId: 'req-1',
        credentialSource: 'server-env',
        usage: { inputTokens: 10, outputTokens: 5, costUsd: 0.01 },
      },
    ],
    [
      'an unknown credential source and a request id that is not a string are dropped',
      'event: done\ndata: {"servedModel":"m","provider":"p","requestId":5,"credentialSource":"browser"}',
      { type: 'done', servedModel: 'm', provider: 'p' },
    ],
    [
      'a usage with only a numeric costUsd keeps just that field',
      'event: done\ndata: {"servedModel":"m","provider":"p","usage":{"inputTokens":"10","costUsd":0.5}}',
      { type: 'done', servedModel: 'm', provider: 'p', usage: { costUsd: 0.5 } },
    ],
    [
      'a usage whose fields are all non-numeric or not finite is absent',
      'event: done\ndata: {"servedModel":"m","provider":"p","usage":{"inputTokens":"1","outputTokens":1e999,"costUsd":null}}',
      { type: 'done', servedModel: 'm', provider: 'p' },
    ],
    [
      'a usage that is not an object is absent',
      'event: done\ndata: {"servedModel":"m","provider":"p","usage":3}',
      { type: 'done', servedModel: 'm', provider: 'p' },
    ],
    ['an error keeps a known kind and its reason', 'event: error\ndata: {"kind":"rate-limited","reason":"slow down"}', { type: 'error', kind: 'rate-limited', reason: 'slow down' }],
    ['an error of unknown kind is "failed"', 'event: error\ndata: {"kind":"overloaded","reason":"x"}', { type: 'error', kind: 'failed', reason: 'x' }],
    ['an error without a reason is unspecified', 'event: error\ndata: {"kind":"refused"}', { type: 'error', kind: 'refused', reason: 'Unspecified error' }],
  ])('%s', (_name, frame, event) => {
    expect(parseSseFrame(frame)).toStrictEqual(event);
  });
});

describe('cutting decoded text into frames', () => {
  const delta = (text: string) => `event: delta\ndata: ${JSON.stringify({ text })}`;

  it('a CRLF pair split across two chunks still separates frames', () => {
    const decoder = new SseFrameDecoder();
    expect(decoder.push('event: delta\r\ndata: {"text":"a"}\r\n\r')).toStrictEqual([]);
    expect(decoder.push('\nevent: delta\r\ndata: {"text":"b"}\r\n\r\n')).toStrictEqual([
      { type: 'delta', text: 'a' },
      { type: 'delta', text: 'b' },
    ]);
    expect(decoder.pending).toBe('');
  });

  it('frames separated only by bare carriage returns are never recognised', () => {
    const decoder = new SseFrameDecoder();
    expect(decoder.push(`${delta('a')}\r\r${delta('b')}\r\r`)).toStrictEqual([]);
  });

  it('several frames in one chunk come out in order, and an open tail waits for its blank line', () => {
    const decoder = new SseFrameDecoder();
    expect(decoder.push(`${delta('a')}\n\n: keep-alive\n\n${delta('b')}\n\n${delta('c')}\n`)).toStrictEqual([
      { type: 'delta', text: 'a' },
      { type: 'delta', text: 'b' },
    ]);
    expect(decoder.push('\n')).toStrictEqual([{ type: 'delta', text: 'c' }]);
  });

  it('a malformed frame between good ones is skipped and reading goes on', () => {
    const decoder = new SseFrameDecoder();
    expect(decoder.push(`${delta('a')}\n\nevent: delta\ndata: {oops\n\n${delta('b')}\n\n`)).toStrictEqual([
      { type: 'delta', text: 'a' },
      { type: 'delta', text: 'b' },
    ]);
  });
});

describe('the decoder against the rule applied chunk by chunk', () => {
  // The rule as it stands: append the chunk, turn every CRLF of the whole buffer into LF, cut at
  // blank lines. The decoder must give its events and keep its tail, for any chunking.
  function byTheRule(chunks: readonly string[]) {
    let buffer = '';
    const events = [];
    for (const chunk of chunks) {
      buffer = (buffer + chunk).replaceAll('\r\n', '\n');
      for (let at = buffer.indexOf('\n\n'); at !== -1; at = buffer.indexOf('\n\n')) {
        const event = parseSseFrame(buffer.slice(0, at));
        if (event) events.push(event);
        buffer = buffer.slice(at + 2);
      }
    }
    return { events, pending: buffer };
  }

  const pieces = ['event: delta', 'event: done', 'data: {"text":"a\\u00e9"}', 'data: {"text":', 'data: "b"}', 'data: {}', ': c', 'x', '\n', '\n', '\r', '\r\n', '\r\r\n', '\n\n'];
  const stream = fc.array(fc.constantFrom(...pieces), { maxLength: 40 }).map((p) => p.join(''));

  it('gives the rule\'s events and tail, stray and repeated carriage returns included', () => {
    fc.assert(
      fc.property(stream, fc.array(fc.nat(), { maxLength: 12 }), (text, cuts) => {
        const points = [...new Set(cuts.map((c) => c % (text.length + 1)))].sort((a, b) => a - b);
        const chunks = [...points, text.length].map((end, i, all) => text.slice(i === 0 ? 0 : all[i - 1], end));
        const decoder = new SseFrameDecoder();
        const events = chunks.flatMap((chunk) => decoder.push(chunk));
        expect({ events, pending: decoder.pending }).toStrictEqual(byTheRule(chunks));
      }),
      { numRuns: 3000 },
    );
  });
});

describe('the fast way through delta frames', () => {
  // The decoder reads the common delta form without the general frame parser; for any text the
  // result must be what the plain rule gives: normalise CRLF, cut at blank lines, parse each frame.
  function byTheRule(text: string) {
    const frames = text.replaceAll('\r\n', '\n').split('\n\n').slice(0, -1);
    return frames.map(parseSseFrame).filter((e) => e !== null);
  }

  const pieces = ['a', 'é', '🩺', ' ', '"', '\\', '/', 'b', 'f', 'n', 'r', 't', 'u', '0', '9', 'A', 'f', 'g', '\n', '\r', '\t', '\u0001', '}', '{', ':', ','];
  const junk = fc.array(fc.constantFrom(...pieces), { maxLength: 16 }).map((p) => p.join(''));
  const payload = fc.oneof(
    fc.string({ unit: 'binary', maxLength: 16 }).map((text) => JSON.stringify({ text })),
    junk.map((text) => `{"text":"${text}"}`),
    junk.map((text) => `{"text":"${text}","x":1}`),
  );

  it('gives the same events as the general rule for any delta-like frame', () => {
    fc.assert(
      fc.property(fc.array(payload, { minLength: 1, maxLength: 4 }), (payloads) => {
        const text = payloads.map((p) => `event: delta\ndata: ${p}\n\n`).join('');
        expect(new SseFrameDecoder().push(text)).toStrictEqual(byTheRule(text));
      }),
      { numRuns: 2000 },
    );
  });

  it.each([
    ['escapes are decoded as JSON decodes them', 'event: delta\ndata: {"text":"a\\"b\\\\c\\/d\\n\\u00e9\\ud83e\\ude7a"}\n\n', [{ type: 'delta', text: 'a"b\\c/d\né🩺' }]],
    ['a malformed escape makes the frame yield nothing', 'event: delta\ndata: {"text":"bad \\x"}\n\n', []],
    ['a raw control character makes the frame yield nothing', 'event: delta\ndata: {"text":"tab\there"}\n\n', []],
  ])('%s', (_name, text, events) => {
    expect(new SseFrameDecoder().push(text)).toStrictEqual(events);
  });
});
