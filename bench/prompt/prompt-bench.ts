// Prompt assembly over a long branch, and reply parsing as streaming does it (the whole growing
// text re-parsed every 40 characters). Figures are medians of repeated runs on seeded inputs.
import { assembleChatPrompt } from '../../client/conversation/prompt/assemble.ts';
import { createReplyParser } from '../../client/conversation/inquiry/parse.ts';
import type { PromptPersona } from '../../client/conversation/prompt/persona-preamble.ts';
import type { Turn } from '../../client/model/turn.ts';
import type { RedactionEntry } from '../../client/privacy/deidentify.ts';
import { rovoraProfile, type EditionProfile } from '../../client/frame/edition.ts';
import { createDetectionMemo, createPersonRecogniser } from '../../client/privacy/deidentify.ts';
import { seeded } from '../support/seeded.ts';


const participants = [
  { canonicalName: 'Mara Lindqvist', nickname: 'Mara', safeIdentifier: 'SYN-1042' },
  { canonicalName: 'Dr. Vexom', safeIdentifier: 'CARE TEAM' },
  { canonicalName: 'Parley', safeIdentifier: 'AI ASSISTANT' },
  { canonicalName: 'Zoë Øster', nickname: 'Zoë' },
  { canonicalName: 'Ólafur Brun', nickname: 'Óli' },
];
const names = ['Mara Lindqvist', 'Mara', 'Dr. Vexom', 'Parley', 'Zoë Øster', 'Zoë', 'Ólafur Brun', 'Óli'];
const filler = 'the patient reports mild dyspnoea on exertion and no chest pain so we should consider a follow up in two weeks'.split(' ');

function identifier(random: () => number, turn: number): string {
  const n = Math.floor(random() * 6);
  const pad = (v: number) => String(v).padStart(2, '0');
  switch (n) {
    case 0:
      return names[Math.floor(random() * names.length)]!;
    case 1:
      return `ward${turn % 37}.nurse@clinic.example.org`;
    case 2:
      return `${pad(1 + (turn % 28))}/${pad(1 + (turn % 12))}/2024`;
    case 3:
      return `020 7946 ${String(1000 + ((turn * 7) % 9000))}`;
    case 4:
      return String(10_000_000 + turn * 131 + Math.floor(random() * 100));
    default:
      return `2024-${pad(1 + (turn % 12))}-${pad(1 + (turn % 28))}`;
  }
}

/** About 120 estimated tokens per turn, a dozen identifiers in each. */
function turnText(random: () => number, turn: number): string {
  const words: string[] = [];
  for (let i = 0; i < 12; i += 1) {
    for (let j = 0; j < 5; j += 1) words.push(filler[Math.floor(random() * filler.length)]!);
    words.push(identifier(random, turn));
  }
  return `${words.join(' ')}.`;
}

function branch(turnCount: number): Turn[] {
  const random = seeded(42);
  const at = '2025-04-01T12:00:00.000Z';
  const turns: Turn[] = [];
  for (let i = 0; i < turnCount; i += 1) {
    const assistant = i % 2 === 1;
    turns.push({
      id: `turn-${i}`,
      workspaceId: 'chat-bench',
      authorId: assistant ? 'assistant' : 'participant-patient-bench',
      authorRole: assistant ? 'assistant' : 'patient',
      parentTurnId: i === 0 ? null : `turn-${i - 1}`,
      sequence: i + 1,
      lifecycle: 'stored',
      createdAt: at,
      ...(assistant ? { generation: { status: 'complete' as const, startedAt: at, completedAt: at } } : {}),
      blocks: [{ id: `turn-${i}-b`, type: 'text', text: turnText(random, i) }],
    });
  }
  // The leaf is the user turn being answered.
  if (turns.length % 2 === 0) turns.pop();
  return turns;
}

const persona: PromptPersona = {
  voice: { systemPrompt: 'Be perceptive, grounded, and easy to work with. Explain what you notice and what remains uncertain.', responseStyle: 'balanced' },
  runtime: { thinkingLevel: 'balanced' },
  loadout: { skills: [{ id: 'source-scout' }] },
  context: { conversationMemory: 'thread' },
};

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}

function timeRuns(runs: number, body: () => void): { median: number; p90: number } {
  for (let i = 0; i < Math.min(20, runs); i += 1) body();
  const times: number[] = [];
  for (let i = 0; i < runs; i += 1) {
    const start = performance.now();
    body();
    times.push(performance.now() - start);
  }
  const sorted = [...times].sort((a, b) => a - b);
  return { median: median(times), p90: sorted[Math.floor(sorted.length * 0.9)]! };
}

const fixed = (value: number, digits = 3) => value.toFixed(digits);
const lines: string[] = [];
const say = (line = '') => {
  lines.push(line);
  console.log(line);
};

// --- assembleChatPrompt -------------------------------------------------------------------------

const unlimited: EditionProfile = { ...rovoraProfile, clinical: { ...rovoraProfile.clinical, contextTokenBudget: 10_000_000 } };

say('## assembleChatPrompt');
say();
say('5 participants (nicknames on, three with safe identifiers), about 12 identifiers and 120 estimated tokens per turn.');
say();
say('| branch | estimated tokens sent | redactions | trimmed | median ms | p90 ms | µs per turn |');
say('|---|---|---|---|---|---|---|');
const headline = branch(201);
for (const [label, turns, profile] of [
  ['201 turns, doctor budget 24000', headline, rovoraProfile],
  ...[51, 101, 201, 401, 801].map((n) => [`${n} turns, no budget limit`, branch(n), unlimited] as const),
] as const) {
  // Nothing kept between runs: every turn is read afresh, as on the first reply of a conversation.
  const result = assembleChatPrompt(turns, turns.at(-1)!.id, profile, participants, persona, { memo: null });
  const runs = turns.length > 400 ? 60 : 200;
  const { median: m, p90 } = timeRuns(runs, () => void assembleChatPrompt(turns, turns.at(-1)!.id, profile, participants, persona, { memo: null }));
  say(
    `| ${label} | ${result.trimReport.estimatedTokensSent} | ${result.redactions.length} | ${result.trimReport.droppedMessages.length} dropped | ${fixed(m)} | ${fixed(p90)} | ${fixed((m * 1000) / turns.length, 1)} |`,
  );
}
say();

// With the recogniser loaded and one memo for the conversation, as a reply is assembled: every
// turn but the newest was read when an earlier reply was assembled.
const recogniser = createPersonRecogniser();
await recogniser.load();
const memo = createDetectionMemo();
const tools = { recogniser, memo };
const firstStart = performance.now();
assembleChatPrompt(headline, headline.at(-1)!.id, rovoraProfile, participants, persona, tools);
const first = performance.now() - firstStart;
// Again with nothing kept but the library warm: what the first reply of a later conversation costs.
const again = createPersonRecogniser();
await again.load();
const againStart = performance.now();
assembleChatPrompt(headline, headline.at(-1)!.id, rovoraProfile, participants, persona, { recogniser: again, memo: createDetectionMemo() });
const firstWarm = performance.now() - againStart;
const kept = timeRuns(200, () => void assembleChatPrompt(headline, headline.at(-1)!.id, rovoraProfile, participants, persona, tools));
say('With the recogniser loaded and what was found kept per turn text (one memo for the conversation):');
say();
say('| branch | first assembly ms, nothing kept (the library\'s first call; a later conversation) | median ms, turns seen before | p90 ms |');
say('|---|---|---|---|');
say(`| 201 turns, doctor budget 24000 | ${fixed(first)}; ${fixed(firstWarm)} | ${fixed(kept.median)} | ${fixed(kept.p90)} |`);
// A caller that passes nothing gets the cue words and the memo every caller shares.
const plain = timeRuns(200, () => void assembleChatPrompt(headline, headline.at(-1)!.id, rovoraProfile, participants, persona));
say(`| same, no recogniser passed (cue words; the shared memo) | – | ${fixed(plain.median)} | ${fixed(plain.p90)} |`);
say();

// --- parseReplyText while streaming ---------------------------------------------------------------

function replyOf(length: number, redactions: readonly RedactionEntry[]): string {
  const random = seeded(9);
  const placeholders = redactions.map((entry) => entry.placeholder);
  const fence = '```parley:inquiry\n{"kind":"set","title":"About [PERSON_1]","questions":[{"kind":"single","prompt":"Sleep for [PERSON_1]?","options":[{"label":"Good"},{"label":"Poor"}]},{"kind":"text","prompt":"Anything else?"}]}\n```';
  let text = '';
  let paragraph = 0;
  while (text.length < length) {
    const words: string[] = [];
    for (let i = 0; i < 40; i += 1) {
      words.push(random() < 0.08 ? placeholders[Math.floor(random() * placeholders.length)]! : filler[Math.floor(random() * filler.length)]!);
    }
    text += `${words.join(' ')}.\n\n`;
    paragraph += 1;
    if (paragraph % 12 === 0) text += `${fence}\n`;
  }
  return text.slice(0, length);
}

const { redactions } = assembleChatPrompt(headline, headline.at(-1)!.id, rovoraProfile, participants, persona);
say('## parseReplyText, re-parsed every 40 characters as streaming does');
say();
say(`Redaction list of ${redactions.length} entries (from the assembly above); an inquiry fence every 12 paragraphs; the final parse is terminal.`);
say();
say('| reply characters | frames | total ms (median of 5) | mean ms per frame | ns per character parsed |');
say('|---|---|---|---|---|');
for (const length of [5_000, 10_000, 20_000, 40_000]) {
  const reply = replyOf(length, redactions);
  const cuts: number[] = [];
  for (let cut = 40; cut < reply.length; cut += 40) cuts.push(cut);
  cuts.push(reply.length);
  const charsParsed = cuts.reduce((sum, cut) => sum + cut, 0);
  const totals: number[] = [];
  for (let round = 0; round < 6; round += 1) {
    const parser = createReplyParser();
    const start = performance.now();
    cuts.forEach((cut, i) => {
      parser.parse('turn-assistant-bench', reply.slice(0, cut), { redactions, now: 0, terminal: i === cuts.length - 1 });
    });
    const elapsed = performance.now() - start;
    if (round > 0) totals.push(elapsed);
  }
  const total = median(totals);
  say(`| ${length} | ${cuts.length} | ${fixed(total, 1)} | ${fixed(total / cuts.length)} | ${fixed((total * 1e6) / charsParsed, 2)} |`);
}

export const report = lines.join('\n');
