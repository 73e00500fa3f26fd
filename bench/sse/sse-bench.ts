// SSE decoding throughput of `streamChat` against eventsource-parser, fed the same chunks through
// the same kind of response body. Both sides decode UTF-8 and parse the JSON of every payload;
// the decoded text is counted, not kept, so that memory shows what the decoders themselves keep.
import { createParser } from 'eventsource-parser';
import peerPackage from 'eventsource-parser/package.json' with { type: 'json' };
import { createChatStreamClient } from '../../client/conversation/stream/stream.ts';
import type { ChatRequest } from '../../client/conversation/stream/types.ts';
import type { FetchLike } from '../../client/frame/host.ts';
import { seeded } from '../support/seeded.ts';

const peerVersion: string = peerPackage.version;
const MiB = 1024 * 1024;
const requestedBytes = Number(process.env.SSE_BENCH_MB ?? 50) * MiB;
const rounds = Number(process.env.SSE_BENCH_ROUNDS ?? 9);


const words = ['the', 'patient', 'reports', 'mild', 'dyspnoea', 'on', 'exertion,', 'no', 'chest', 'pain;', 'consider', 'é', 'Ø', '—', '🩺', 'follow-up', 'in', '2', 'weeks.', '\n', '"quoted"', 'and', 'a', 'table |', '|---|'];

/** About 1 MiB of delta frames, as a chat service would write them, to be cycled through. */
function frameTemplate(): Uint8Array {
  const random = seeded(7);
  const parts: string[] = [];
  let size = 0;
  while (size < MiB) {
    let text = '';
    const count = 1 + Math.floor(random() * 8);
    for (let i = 0; i < count; i++) text += (i ? ' ' : '') + words[Math.floor(random() * words.length)];
    const frame = `event: delta\ndata: ${JSON.stringify({ text })}\n\n`;
    parts.push(frame);
    size += Buffer.byteLength(frame);
  }
  return new TextEncoder().encode(parts.join(''));
}

const template = frameTemplate();
// Whole repetitions of the template, so that every stream ends on a frame boundary.
const wholeTemplates = (bytes: number) => Math.ceil(bytes / template.length) * template.length;
const streamBytes = wholeTemplates(requestedBytes);
const doneFrame = new TextEncoder().encode('event: done\ndata: {"servedModel":"bench","provider":"bench"}\n\n');

/** Chunks of 1 to 64 KiB cut from the endless repetition of the template, then the done frame. */
function* chunks(requested: number, seed: number): Generator<Uint8Array> {
  const totalBytes = wholeTemplates(requested);
  const random = seeded(seed);
  let sent = 0;
  let offset = 0;
  while (sent < totalBytes) {
    const size = Math.min(1024 + Math.floor(random() * 63 * 1024), totalBytes - sent);
    if (offset + size <= template.length) {
      yield template.subarray(offset, offset + size);
    } else {
      const chunk = new Uint8Array(size);
      const head = template.length - offset;
      chunk.set(template.subarray(offset), 0);
      chunk.set(template.subarray(0, size - head), head);
      yield chunk;
    }
    offset = (offset + size) % template.length;
    sent += size;
  }
  yield doneFrame;
}

interface Probe {
  /** Called every few MiB with the bytes read so far. */
  onProgress?: (bytes: number) => void;
}

function bodyFor(totalBytes: number, probe: Probe): Response {
  const source = chunks(totalBytes, 11);
  let read = 0;
  let nextMark = 5 * MiB;
  return new Response(
    new ReadableStream<Uint8Array>(
      {
        pull(controller) {
          const next = source.next();
          if (next.done) return controller.close();
          read += next.value.length;
          if (probe.onProgress && read >= nextMark) {
            nextMark += 5 * MiB;
            probe.onProgress(read);
          }
          controller.enqueue(next.value);
        },
      },
      { highWaterMark: 0 },
    ),
  );
}

const request: ChatRequest = { messages: [{ role: 'user', content: 'bench' }], modelId: 'gemini_eu', requestId: 'req-bench' };

async function runStreamChat(totalBytes: number, probe: Probe = {}): Promise<{ deltas: number; chars: number }> {
  const fetchImpl: FetchLike = async () => bodyFor(totalBytes, probe);
  const { streamChat } = createChatStreamClient(fetchImpl);
  let deltas = 0;
  let chars = 0;
  for await (const event of streamChat(request, { endpoint: 'memory:' })) {
    if (event.type === 'delta') {
      deltas++;
      chars += event.text.length;
    }
  }
  return { deltas, chars };
}

/** Reads the body through eventsource-parser, handing each delta's parsed text on, up to done. */
async function readWithEventsourceParser(body: Response, onDelta: (text: string) => void): Promise<void> {
  const reader = body.body!.getReader();
  const utf8 = new TextDecoder('utf-8');
  let finished = false;
  const parser = createParser({
    onEvent(event) {
      if (finished) return;
      const payload: unknown = JSON.parse(event.data);
      if (event.event === 'delta' && payload && typeof payload === 'object' && typeof (payload as { text?: unknown }).text === 'string') {
        onDelta((payload as { text: string }).text);
      } else if (event.event === 'done') {
        finished = true;
      }
    },
  });
  try {
    while (!finished) {
      const chunk = await reader.read();
      if (chunk.done) break;
      parser.feed(utf8.decode(chunk.value, { stream: true }));
    }
  } finally {
    await reader.cancel();
  }
}

async function runEventsourceParser(totalBytes: number, probe: Probe = {}): Promise<{ deltas: number; chars: number }> {
  let deltas = 0;
  let chars = 0;
  await readWithEventsourceParser(bodyFor(totalBytes, probe), (text) => {
    deltas++;
    chars += text.length;
  });
  return { deltas, chars };
}

/**
 * Streams whose frames stay open over many chunks: the time `streamChat` takes to read them shows
 * whether the unfinished tail is rescanned at every chunk (the time then grows with its square).
 */
async function openTailCases(): Promise<string[]> {
  const cases = [
    { name: '2 MiB of frames separated only by bare CRs (never complete), 100-byte chunks', frame: 'event: delta\rdata: {"text":"abcdefghij"}\r\r', head: '', bytes: 2 * MiB, chunk: 100 },
    { name: 'one 4 MiB delta frame, 1 KiB chunks', frame: 'abcdefghij', head: 'event: delta\ndata: {"text":"', bytes: 4 * MiB, chunk: 1024, tail: '"}\n\nevent: done\ndata: {}\n\n' },
  ];
  const lines: string[] = [];
  for (const c of cases) {
    const text = c.head + c.frame.repeat(Math.ceil(c.bytes / c.frame.length)) + (c.tail ?? '');
    const bytes = new TextEncoder().encode(text);
    const fetchImpl: FetchLike = async () => {
      let at = 0;
      return new Response(
        new ReadableStream<Uint8Array>(
          {
            pull(controller) {
              if (at >= bytes.length) return controller.close();
              controller.enqueue(bytes.subarray(at, (at += c.chunk)));
            },
          },
          { highWaterMark: 0 },
        ),
      );
    };
    const { collectChatReply } = createChatStreamClient(fetchImpl);
    const start = process.hrtime.bigint();
    const outcome = await collectChatReply(request, { endpoint: 'memory:' });
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    lines.push(`  - ${c.name}: ${fixed(ms, 0)} ms (outcome "${outcome.status}", ${outcome.text.length} characters)`);
  }
  return lines;
}

const gc = (globalThis as { gc?: () => void }).gc;

async function timed(run: (bytes: number) => Promise<{ deltas: number; chars: number }>) {
  gc?.();
  const start = process.hrtime.bigint();
  const result = await run(streamBytes);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  return { ...result, seconds, mibPerSecond: streamBytes / MiB / seconds };
}

/** Heap kept after a full collection at every 5 MiB mark: flat if only the unfinished tail is kept. */
async function retainedHeap(run: (bytes: number, probe: Probe) => Promise<unknown>, totalBytes: number) {
  if (!gc) return null;
  const samples: { mib: number; heapMiB: number }[] = [];
  gc();
  const base = process.memoryUsage().heapUsed;
  await run(totalBytes, {
    onProgress(bytes) {
      gc();
      samples.push({ mib: Math.round(bytes / MiB), heapMiB: (process.memoryUsage().heapUsed - base) / MiB });
    },
  });
  return samples;
}

/** Characters of delta text in one repetition of the template. */
function templateChars(): number {
  let chars = 0;
  for (const frame of new TextDecoder().decode(template).split('\n\n')) {
    const data = frame.slice(frame.indexOf('data: ') + 6);
    if (frame) chars += (JSON.parse(data) as { text: string }).text.length;
  }
  return chars;
}

const collectedChars = Number(process.env.SSE_BENCH_REPLY_CHARS ?? 5_500_000);
/** The stream length whose deltas add up to at least `collectedChars` characters. */
const collectedBytes = Math.ceil(collectedChars / templateChars()) * template.length;

/** The reply as `collectChatReply` returns it. */
async function collectWithStreamChat(totalBytes: number): Promise<string> {
  const { collectChatReply } = createChatStreamClient(async () => bodyFor(totalBytes, {}));
  return (await collectChatReply(request, { endpoint: 'memory:' })).text;
}

/** The same reply appended from eventsource-parser's events, as a caller of it would. */
async function collectWithEventsourceParser(totalBytes: number): Promise<string> {
  let text = '';
  await readWithEventsourceParser(bodyFor(totalBytes, {}), (piece) => (text += piece));
  return text;
}

/** Heap held, after a full collection, by nothing but the text of one collected reply. */
async function collectedHeap(collect: (bytes: number) => Promise<string>) {
  if (!gc) return null;
  gc();
  const base = process.memoryUsage().heapUsed;
  const text = await collect(collectedBytes);
  gc();
  gc();
  const heapMiB = (process.memoryUsage().heapUsed - base) / MiB;
  return { chars: text.length, heapMiB };
}

function collectedLine(measured: { chars: number; heapMiB: number } | null): string {
  if (!measured) return 'not measured (run node with --expose-gc)';
  return `${fixed(measured.heapMiB)} MiB for ${measured.chars} characters (${fixed((measured.heapMiB * MiB) / measured.chars, 2)} bytes per character)`;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const fixed = (value: number, digits = 1) => value.toFixed(digits);

function heapLine(samples: { mib: number; heapMiB: number }[] | null): string {
  if (!samples || samples.length === 0) return 'not measured (run node with --expose-gc)';
  const values = samples.map((s) => s.heapMiB);
  return `${fixed(Math.min(...values), 3)} to ${fixed(Math.max(...values), 3)} MiB over ${samples.length} marks (at ${samples[0]!.mib} MiB: ${fixed(values[0]!, 3)}; at ${samples.at(-1)!.mib} MiB: ${fixed(values.at(-1)!, 3)})`;
}

async function main() {
  // Warm both sides up before measuring.
  await runStreamChat(8 * MiB);
  await runEventsourceParser(8 * MiB);

  const ours: number[] = [];
  const peer: number[] = [];
  const ratios: number[] = [];
  let check = '';
  // Rounds alternate between the two, so that a busy moment of the machine falls on both.
  for (let round = 0; round < rounds; round++) {
    const a = await timed(runStreamChat);
    const b = await timed(runEventsourceParser);
    if (a.deltas !== b.deltas || a.chars !== b.chars) {
      throw new Error(`the two decoders disagree: ${a.deltas}/${a.chars} deltas/chars against ${b.deltas}/${b.chars}`);
    }
    check = `${a.deltas} delta events, ${a.chars} characters of text`;
    ours.push(a.mibPerSecond);
    peer.push(b.mibPerSecond);
    ratios.push(a.mibPerSecond / b.mibPerSecond);
  }
  const memoryOurs = await retainedHeap(runStreamChat, streamBytes);
  const memoryPeer = await retainedHeap(runEventsourceParser, streamBytes);
  const openTails = await openTailCases();
  await collectWithStreamChat(2 * MiB);
  await collectWithEventsourceParser(2 * MiB);
  const collectedOurs = await collectedHeap(collectWithStreamChat);
  const collectedPeer = await collectedHeap(collectWithEventsourceParser);
  // The floor: the same text as one flat string of its own.
  const flatCopy = await collectedHeap(async (bytes) => JSON.parse(JSON.stringify(await collectWithStreamChat(bytes))) as string);

  const lines = [
    `- stream: ${fixed(streamBytes / MiB, 2)} MiB of delta frames in chunks of 1 to 64 KiB (${check}), then one done frame`,
    `- rounds: ${rounds}, alternating; figures are medians`,
    '',
    '| decoder | MiB/s (median) | all rounds |',
    '|---|---|---|',
    `| \`streamChat\` (fetch body → TextDecoder → SseFrameDecoder → events) | ${fixed(median(ours))} | ${ours.map((v) => fixed(v)).join(', ')} |`,
    `| eventsource-parser ${peerVersion} (same body → TextDecoder → parser → JSON.parse) | ${fixed(median(peer))} | ${peer.map((v) => fixed(v)).join(', ')} |`,
    '',
    `- throughput ratio: ${fixed(median(ratios), 2)} (median of the per-round ratios; goal at least 1.5)`,
    `- heap kept after a full collection, measured every 5 MiB while the stream is read:`,
    `  - \`streamChat\`: ${heapLine(memoryOurs)}`,
    `  - eventsource-parser: ${heapLine(memoryPeer)}`,
    '- frames that stay open over many chunks, read by `streamChat` (one run each):',
    ...openTails,
    `- heap held by the text of one collected reply (${fixed(collectedBytes / MiB, 1)} MiB of frames), after a full collection:`,
    `  - \`collectChatReply\`: ${collectedLine(collectedOurs)}`,
    `  - eventsource-parser's events appended to a text: ${collectedLine(collectedPeer)}`,
    `  - the same text copied into one flat string: ${collectedLine(flatCopy)}`,
  ];
  console.log(lines.join('\n'));
}

await main();
