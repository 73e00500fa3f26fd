// What a collected reply keeps in memory once it is complete. Deltas are cut out of the decoded
// chunks, and a cut-out string can keep its whole chunk alive; a reply of millions of characters
// must not hold the stream's text several times over.
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { beforeAll, describe, expect, it } from 'vitest';
import { createChatStreamClient } from './stream.ts';
import type { ChatRequest } from './types.ts';

setFlagsFromString('--expose-gc');
const collectGarbage = runInNewContext('gc') as () => void;

const request: ChatRequest = { messages: [{ role: 'user', content: 'Hi' }], modelId: 'gemini_eu', requestId: 'req-1' };
const MiB = 1024 * 1024;

/** About `chars` characters of reply as 16-character deltas, in 64 KiB chunks, then done. */
function longReply(chars: number) {
  const frame = `event: delta\ndata: ${JSON.stringify({ text: 'mild dyspnoea, ' + 'x' })}\n\n`;
  const framesPerChunk = Math.floor((64 * 1024) / frame.length);
  const chunk = new TextEncoder().encode(frame.repeat(framesPerChunk));
  const chunks = Math.ceil(chars / (16 * framesPerChunk));
  let sent = 0;
  const body = () =>
    new ReadableStream<Uint8Array>(
      {
        pull(controller) {
          if (sent === chunks) {
            controller.enqueue(new TextEncoder().encode('event: done\ndata: {"servedModel":"m","provider":"p"}\n\n'));
            return controller.close();
          }
          sent++;
          controller.enqueue(chunk.slice());
        },
      },
      { highWaterMark: 0 },
    );
  return { fetchImpl: async () => new Response(body()), expected: chunks * framesPerChunk * 16 };
}

const heapUsed = () => {
  collectGarbage();
  collectGarbage();
  return process.memoryUsage().heapUsed;
};

describe('a collected reply in memory', () => {
  beforeAll(async () => {
    // The first run also compiles the code it runs; that is not what is measured.
    await createChatStreamClient(longReply(100_000).fetchImpl).collectChatReply(request, { onDelta: () => undefined });
  });

  it.each([
    ['without a delta listener', 'none'],
    ['with a delta listener', 'listen'],
    ['with a listener that keeps the last text it was given', 'keep'],
  ] as const)('%s, the text of a long reply is kept at about its own size, not with the chunks it came in', async (_label, listener) => {
    const reply = longReply(4_000_000);
    const { collectChatReply } = createChatStreamClient(reply.fetchImpl);
    const held = { last: '' };
    const before = heapUsed();
    const outcome = await collectChatReply(request, {
      ...(listener === 'listen' ? { onDelta: () => undefined } : {}),
      ...(listener === 'keep' ? { onDelta: (_piece: string, text: string) => void (held.last = text) } : {}),
    });
    const kept = (heapUsed() - before) / MiB;
    expect(outcome.status).toBe('complete');
    expect(outcome.text.length).toBe(reply.expected);
    expect(held.last.length).toBe(listener === 'keep' ? reply.expected : 0);
    // One byte per character for this text: a compact copy is about 3.8 MiB, the text still tied
    // to its chunks about seven times that.
    expect(kept).toBeLessThan((1.5 * reply.expected) / MiB);
  });
});
