// Synthetic replies and conversations for the conversation benchmarks: Markdown as a model writes
// it (headings, paragraphs, bullet and numbered lists, tables, fenced code), from a seeded
// generator, so every run and both engines see the same text. Every value is invented.
import { seeded } from '../support/seeded.ts';

const WORDS = (
  'the patient reports mild breathlessness on stairs no chest pain sleeps six hours wakes twice ' +
  'blood pressure readings morning evening average systolic diastolic trend since medication change ' +
  'dose reduced last month dizziness when standing fluid intake walking twenty minutes daily review ' +
  'worth raising with the clinician follow up in two weeks home readings diary appetite stable'
).split(' ');

function sentence(random: () => number, words: number): string {
  const picked = Array.from({ length: words }, () => WORDS[Math.floor(random() * WORDS.length)]!);
  const text = picked.join(' ');
  return `${text[0]!.toUpperCase()}${text.slice(1)}.`;
}

function paragraph(random: () => number): string {
  return Array.from({ length: 3 + Math.floor(random() * 3) }, () => sentence(random, 8 + Math.floor(random() * 8))).join(' ');
}

function bullets(random: () => number, ordered: boolean): string {
  const count = 3 + Math.floor(random() * 4);
  return Array.from({ length: count }, (_, i) => `${ordered ? `${i + 1}.` : '-'} **${sentence(random, 2).slice(0, -1)}**: ${sentence(random, 7 + Math.floor(random() * 6))}`).join('\n');
}

function table(random: () => number): string {
  const rows = 4 + Math.floor(random() * 5);
  const lines = ['| Date | Systolic | Diastolic | Pulse | Note |', '|---|---:|---:|---:|---|'];
  for (let i = 0; i < rows; i += 1) {
    const day = String(1 + i).padStart(2, '0');
    lines.push(`| 2026-03-${day} | ${110 + Math.floor(random() * 40)} | ${65 + Math.floor(random() * 25)} | ${58 + Math.floor(random() * 30)} | ${sentence(random, 3).slice(0, -1)} |`);
  }
  return lines.join('\n');
}

function code(random: () => number): string {
  const lines = ['```python', 'def average(readings):', '    """Mean of the home readings, ignoring gaps."""'];
  const steps = 3 + Math.floor(random() * 5);
  for (let i = 0; i < steps; i += 1) lines.push(`    value_${i} = sum(r.systolic for r in readings[${i}::${steps}]) / max(1, len(readings))`);
  lines.push('    return round(value_0, 1)', '```');
  return lines.join('\n');
}

/** One Markdown block of a reply, of a kind chosen by the generator. */
function block(random: () => number, index: number): string {
  const kind = index === 0 ? 0 : Math.floor(random() * 6);
  switch (kind) {
    case 1:
      return bullets(random, false);
    case 2:
      return bullets(random, true);
    case 3:
      return table(random);
    case 4:
      return code(random);
    case 5:
      return `### ${sentence(random, 4).slice(0, -1)}`;
    default:
      return paragraph(random);
  }
}

/**
 * A reply of exactly `length` characters, its last block cut where the length ends; or, with
 * `wholeBlocks`, of whole blocks up to about that length, as a finished answer is.
 */
export function markdownReply(length: number, seed: number, wholeBlocks = false): string {
  const random = seeded(seed);
  const blocks: string[] = [];
  let size = 0;
  for (let i = 0; size < length; i += 1) {
    const next = block(random, i);
    if (wholeBlocks && blocks.length > 0 && size + next.length > length) break;
    blocks.push(next);
    size += next.length + 2;
  }
  if (wholeBlocks) return blocks.join('\n\n');
  let text = blocks.join('\n\n').slice(0, length);
  // A reply that ends inside an open code fence would be an odd last frame; close it instead.
  const fences = (text.match(/^```/gm) ?? []).length;
  if (fences % 2 === 1) text = `${text.slice(0, length - 4)}\n\`\`\``;
  return text;
}

/** What Markdown a reply holds, for the report. */
export function replyShape(text: string): { blocks: number; tables: number; lists: number; codeBlocks: number; headings: number } {
  const blocks = text.split(/\n{2,}/);
  return {
    blocks: blocks.length,
    tables: blocks.filter((b) => b.startsWith('| ')).length,
    lists: blocks.filter((b) => /^(-|\d+\.) /.test(b)).length,
    codeBlocks: blocks.filter((b) => b.startsWith('```')).length,
    headings: blocks.filter((b) => b.startsWith('#')).length,
  };
}

/** The reply cut into `count` pieces of (nearly) equal length, cut anywhere, mid-word included. */
export function pieces(text: string, count: number): string[] {
  const out: string[] = [];
  for (let i = 0; i < count; i += 1) out.push(text.slice(Math.floor((i * text.length) / count), Math.floor(((i + 1) * text.length) / count)));
  return out.filter((piece) => piece !== '');
}

// --- stored conversations ---------------------------------------------------------------------

export interface SeedItem {
  [field: string]: unknown;
  id: string;
  workspaceId: string;
}

export interface SeedWorkspace {
  [field: string]: unknown;
  id: string;
  name: string;
}

export interface SeededConversation {
  workspace: SeedWorkspace;
  items: SeedItem[];
  lastItemId: string;
}

const base36 = (ms: number): string => ms.toString(36);

/**
 * A conversation of `turns` turns, the user and the assistant by turns, as the reply flow stores
 * them on the board: a short question, then a Markdown answer of `answers` characters (by default
 * 400 to 1,600).
 */
export function seededConversation(
  id: string,
  name: string,
  turns: number,
  seed: number,
  answers: { min: number; max: number } = { min: 400, max: 1600 },
): SeededConversation {
  const random = seeded(seed);
  const start = Date.UTC(2026, 1, 1, 9, 0, 0) + seed * 1000;
  const items: SeedItem[] = [];
  let parent: string | null = null;
  for (let i = 0; i < turns; i += 1) {
    const at = start + i * 40_000;
    const assistant = i % 2 === 1;
    const turnId = assistant ? `turn-assistant-${base36(at)}` : `turn-local-${base36(at)}-${i}`;
    const text = assistant ? markdownReply(answers.min + Math.floor(random() * (answers.max - answers.min)), seed * 10_000 + i, true) : sentence(random, 6 + Math.floor(random() * 14));
    const label = (text.split('\n')[0] ?? '').slice(0, 47);
    const createdAt = new Date(at).toISOString();
    const item: SeedItem = {
      id: turnId,
      workspaceId: id,
      type: 'text',
      name: label,
      title: label,
      content: text,
      description: '',
      createdAt,
      turnId,
      actorId: assistant ? 'assistant' : `participant-patient-${id}`,
      authorRole: assistant ? 'assistant' : 'patient',
      parentTurnId: parent,
      sequence: i + 1,
      lifecycle: 'stored',
      requestedModelId: 'gemini_eu',
      blocks: [{ id: `${turnId}-${assistant ? 'seg' : 'text'}-0`, type: 'text', text }],
    };
    if (assistant) item.generation = { status: 'complete', startedAt: createdAt, completedAt: new Date(at + 4000).toISOString() };
    items.push(item);
    parent = turnId;
  }
  return {
    workspace: { id, name, description: '', color: '#64748b', kind: 'conversation' },
    items,
    lastItemId: items[items.length - 1]!.id,
  };
}

/** Notes on a board: the other kind of item a large workspace holds. */
export function boardNotes(workspaceId: string, count: number, seed: number): SeedItem[] {
  const random = seeded(seed);
  return Array.from({ length: count }, (_, i) => {
    const title = sentence(random, 4).slice(0, -1);
    return {
      id: `note-bench-${seed}-${i}`,
      workspaceId,
      type: 'text',
      name: title,
      title,
      content: sentence(random, 14),
      description: '',
      createdAt: new Date(Date.UTC(2026, 0, 1) + i * 60_000).toISOString(),
      status: 'to-discuss',
      priority: 'notable',
      tags: ['sleep', 'question'],
      feeling: 3,
    };
  });
}
