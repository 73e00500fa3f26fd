// One display frame of a streaming reply: the word hold-back and the parse of the text up to the
// cut, as the partial renderer does them, a frame every 40 characters. The hold-back segments only
// what came since the previous cut; segmenting the whole text every frame is timed beside it.
import { createReplyParser } from '../../client/conversation/inquiry/parse.ts';
import { holdBackCut, type WordSegmenter } from '../../client/conversation/reply/partial-render.ts';
import { seeded } from '../support/seeded.ts';

const words = new Intl.Segmenter(undefined, { granularity: 'word' });
const filler = 'the patient reports mild dyspnoea on exertion and no chest pain so we should consider a follow up in two weeks'.split(' ');

function replyOf(length: number): string {
  const random = seeded(11);
  let text = '';
  while (text.length < length) {
    const sentence = Array.from({ length: 12 }, () => filler[Math.floor(random() * filler.length)]!).join(' ');
    text += random() < 0.2 ? `${sentence}.\n\n` : `${sentence}. `;
  }
  return text.slice(0, length);
}

/** The same rule over the whole text every frame, for comparison. */
function wholeTextCut(text: string, previous: number, segmenter: WordSegmenter): number {
  let cut = text.length;
  if (text !== '' && !/\s$/u.test(text)) {
    let last = null;
    for (const segment of segmenter.segment(text)) last = segment;
    if (last?.isWordLike) cut = last.index;
  }
  return Math.max(cut, previous);
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

const WHOLE_TEXT_UP_TO = 10_000;
const lines: string[] = [];
const say = (line = '') => {
  lines.push(line);
  console.log(line);
};
const fixed = (value: number, digits = 3) => value.toFixed(digits);

say('| reply characters | frames | hold-back ms per frame | whole-text hold-back ms per frame | frame with parse ms per frame |');
say('|---|---|---|---|---|');
for (const length of [5_000, 10_000, 20_000, 40_000]) {
  const reply = replyOf(length);
  const ends: number[] = [];
  for (let end = 40; end < reply.length; end += 40) ends.push(end);
  const rounds = (body: () => void) => {
    const totals: number[] = [];
    for (let round = 0; round < 4; round += 1) {
      const start = performance.now();
      body();
      if (round > 0) totals.push(performance.now() - start);
    }
    return median(totals) / ends.length;
  };
  const suffix = rounds(() => {
    let cut = 0;
    for (const end of ends) cut = holdBackCut(reply.slice(0, end), cut, words);
  });
  // Quadratic in the reply: timed only where it still finishes in seconds.
  const whole =
    length > WHOLE_TEXT_UP_TO
      ? null
      : rounds(() => {
          let cut = 0;
          for (const end of ends) cut = wholeTextCut(reply.slice(0, end), cut, words);
        });
  const frame = rounds(() => {
    const parser = createReplyParser();
    let cut = 0;
    for (const end of ends) {
      const text = reply.slice(0, end);
      cut = holdBackCut(text, cut, words);
      parser.parse('turn-assistant-bench', text.slice(0, cut), { redactions: [], now: 0, terminal: false });
    }
  });
  say(`| ${length} | ${ends.length} | ${fixed(suffix, 4)} | ${whole === null ? 'not timed' : fixed(whole, 4)} | ${fixed(frame, 4)} |`);
}

export const report = lines.join('\n');
