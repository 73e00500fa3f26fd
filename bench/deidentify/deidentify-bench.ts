// The de-identification engine against the evaluation set, through the doctor edition's real
// prompt assembly: recall (gold spans whose every letter and digit was replaced) per kind of
// span, precision (replacements that hit an identifying span) per kind of placeholder, the time
// per message, and assembly over a long branch with the recogniser's findings kept per turn.
import { assembleChatPrompt, type AssemblyOptions } from '../../client/conversation/prompt/assemble.ts';
import { rovoraProfile } from '../../client/frame/edition.ts';
import type { Turn } from '../../client/model/turn.ts';
import { createDetectionMemo, createPersonRecogniser, type RedactionKind } from '../../client/privacy/deidentify.ts';
import { evaluationSet, type GoldKind, type Language } from './evaluation-set.ts';
import { heldOutSet } from './held-out-set.ts';
import { alignReplacements, isRecalled, overlapsGold, parseMessage, type ParsedMessage } from './gold.ts';

const at = '2025-04-01T12:00:00.000Z';

function turnOf(text: string, id = 'turn-eval'): Turn {
  return {
    id,
    workspaceId: 'chat-eval',
    authorId: 'participant-clinician',
    authorRole: 'patient',
    parentTurnId: null,
    sequence: 1,
    lifecycle: 'stored',
    createdAt: at,
    blocks: [{ id: `${id}-b`, type: 'text', text }],
  };
}

function assemble(parsed: ParsedMessage, options: AssemblyOptions) {
  const turn = turnOf(parsed.text);
  return assembleChatPrompt([turn], turn.id, rovoraProfile, parsed.message.participants, null, { experience: 'rovora', ...options });
}

interface Tally {
  total: number;
  hit: number;
}
const tally = (): Tally => ({ total: 0, hit: 0 });
const add = (map: Map<string, Tally>, key: string, hit: boolean) => {
  const t = map.get(key) ?? tally();
  t.total += 1;
  if (hit) t.hit += 1;
  map.set(key, t);
};
const pct = (t: Tally | undefined) => (t && t.total > 0 ? `${((100 * t.hit) / t.total).toFixed(1)} %` : '–');

interface Evaluation {
  recallByKind: Map<string, Tally>;
  recallByLanguage: Map<string, Tally>;
  precisionByKind: Map<string, Tally>;
  recall: Tally;
  precision: Tally;
  misses: string[];
  falseHits: string[];
}

function evaluate(parsedSet: readonly ParsedMessage[], options: () => AssemblyOptions): Evaluation {
  const result: Evaluation = {
    recallByKind: new Map(), recallByLanguage: new Map(), precisionByKind: new Map(),
    recall: tally(), precision: tally(), misses: [], falseHits: [],
  };
  for (const parsed of parsedSet) {
    const { messages, redactions } = assemble(parsed, { memo: null, ...options() });
    const output = messages[0]!.content;
    const replacements = alignReplacements(parsed.text, output, redactions);
    const replaced = new Uint8Array(parsed.text.length);
    for (const r of replacements) replaced.fill(1, r.start, r.end);
    for (const span of parsed.gold) {
      const hit = isRecalled(parsed.text, span, replaced);
      add(result.recallByKind, span.kind, hit);
      add(result.recallByLanguage, parsed.message.language, hit);
      result.recall.total += 1;
      if (hit) result.recall.hit += 1;
      else result.misses.push(`${parsed.message.id} ${span.kind}: ${JSON.stringify(span.text)}`);
    }
    const kindOf = new Map<string, RedactionKind>(redactions.map((r) => [r.placeholder, r.kind]));
    for (const r of replacements) {
      const hit = overlapsGold(r, parsed.gold);
      add(result.precisionByKind, kindOf.get(r.placeholder)!, hit);
      result.precision.total += 1;
      if (hit) result.precision.hit += 1;
      else result.falseHits.push(`${parsed.message.id} ${kindOf.get(r.placeholder)}: ${JSON.stringify(parsed.text.slice(r.start, r.end))}`);
    }
  }
  return result;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}
const quantile = (values: number[], q: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))]!;

const lines: string[] = [];
const say = (line = '') => {
  lines.push(line);
  console.log(line);
};

const parsedSet = evaluationSet.map(parseMessage);
const heldOut = heldOutSet.map(parseMessage);
const recogniser = createPersonRecogniser();
await recogniser.load();

const languages: Language[] = ['en', 'de', 'fr', 'es'];
const goldOrder: GoldKind[] = ['participant', 'person', 'date', 'phone', 'email', 'identifier', 'address', 'postcode', 'facility', 'url', 'ip', 'age'];

function reportSet(title: string, about: string, set: readonly ParsedMessage[]): void {
  const withRecogniser = evaluate(set, () => ({ recogniser }));
  const cueWordsOnly = evaluate(set, () => ({}));
  const spanCount = set.reduce((n, p) => n + p.gold.length, 0);
  say(`## ${title}`);
  say();
  say(`${set.length} messages (${languages.map((l) => `${set.filter((p) => p.message.language === l).length} ${l}`).join(', ')}), ${spanCount} gold spans; ${about} Each message is assembled alone through \`assembleChatPrompt\` with the doctor edition and experience and its own participants.`);
  say();
  say('| | with the recogniser | cue words only (before it loads) |');
  say('|---|---|---|');
  say(`| recall, all spans | ${pct(withRecogniser.recall)} (${withRecogniser.recall.hit}/${withRecogniser.recall.total}) | ${pct(cueWordsOnly.recall)} (${cueWordsOnly.recall.hit}/${cueWordsOnly.recall.total}) |`);
  say(`| precision, all replacements | ${pct(withRecogniser.precision)} (${withRecogniser.precision.hit}/${withRecogniser.precision.total}) | ${pct(cueWordsOnly.precision)} (${cueWordsOnly.precision.hit}/${cueWordsOnly.precision.total}) |`);
  say();
  say('| kind of gold span | spans | recall with the recogniser | cue words only |');
  say('|---|---|---|---|');
  for (const kind of goldOrder) {
    const t = withRecogniser.recallByKind.get(kind);
    if (t) say(`| ${kind} | ${t.total} | ${pct(t)} | ${pct(cueWordsOnly.recallByKind.get(kind))} |`);
  }
  say();
  say('| language | spans | recall |');
  say('|---|---|---|');
  for (const language of languages) {
    const t = withRecogniser.recallByLanguage.get(language);
    say(`| ${language} | ${t?.total ?? 0} | ${pct(t)} |`);
  }
  say();
  say('| kind of replacement | replacements | precision |');
  say('|---|---|---|');
  for (const [kind, t] of [...withRecogniser.precisionByKind].sort((a, b) => b[1].total - a[1].total)) say(`| ${kind} | ${t.total} | ${pct(t)} |`);
  say();
  say(`Gold spans not fully replaced (${withRecogniser.misses.length}):`);
  say();
  for (const miss of withRecogniser.misses) say(`- ${miss}`);
  say();
  say(`Replacements that hit nothing identifying (${withRecogniser.falseHits.length}):`);
  say();
  for (const hit of withRecogniser.falseHits) say(`- ${hit}`);
  say();
}

reportSet('Held-out set', 'written after the engine and never used to change it, so these are the figures to expect.', heldOut);
reportSet('Evaluation set', 'written before the engine, then used while building it (its misses were looked at and mended), so its figures are optimistic.', parsedSet);

// --- time per message -------------------------------------------------------------------------

function timePerMessage(options: () => AssemblyOptions, rounds: number): number[] {
  const times: number[] = [];
  for (let round = 0; round < rounds; round += 1) {
    for (const parsed of parsedSet) {
      const chosen = options();
      const start = performance.now();
      assemble(parsed, chosen);
      times.push(performance.now() - start);
    }
  }
  return times;
}

const library = (await import('compromise')).default as never;
const loadedRecogniser = async () => {
  const fresh = createPersonRecogniser({ importLibrary: async () => library });
  await fresh.load();
  return fresh;
};
// Warm the engine's expressions and the library's lexicon first.
timePerMessage(() => ({ recogniser, memo: null }), 3);
const fresh: ReturnType<typeof createPersonRecogniser>[] = [];
for (let i = 0; i < parsedSet.length * 10; i += 1) fresh.push(await loadedRecogniser());
let next = 0;
const cold = timePerMessage(() => ({ recogniser: fresh[next++]!, memo: null }), 10);
const coldNoRecogniser = timePerMessage(() => ({ memo: null }), 10);
// A memo per conversation, as each conversation keeps one; here each message is one.
const memos = new Map(parsedSet.map((p) => [p.text, createDetectionMemo()]));
let turn = 0;
const warm = timePerMessage(() => ({ recogniser, memo: memos.get(parsedSet[turn++ % parsedSet.length]!.text)! }), 10);

say('## Time per message');
say();
say(`Each of the ${parsedSet.length} messages assembled and de-identified, ten rounds (Node, one thread).`);
say();
say('| case | median ms | p90 ms | max ms |');
say('|---|---|---|---|');
for (const [label, t] of [
  ['first sight, with the recogniser (nothing kept)', cold],
  ['first sight, cue words only', coldNoRecogniser],
  ['seen before (findings kept per text)', warm],
] as const) {
  say(`| ${label} | ${median(t).toFixed(3)} | ${quantile(t, 0.9).toFixed(3)} | ${Math.max(...t).toFixed(3)} |`);
}
say();

export const report = lines.join('\n');
