// What a conversation becomes before the clinician has said what stays fixed: its steps, the
// parameters a run could be asked for, a name and a one-line summary.
import type { SkillOption, SkillParameter } from '../../model/skill.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { countsTowardSequence } from '../turns/ordering.ts';
import { clipText, firstSentence, humaniseKey, stableId } from './text.ts';

export const NAME_LIMIT = 80;
export const SUMMARY_LIMIT = 200;
export const STEP_LIMIT = 140;
export const ARGUMENT_PARAMETERS = 3;

export const NO_STEPS = 'Repeat this conversation as previously run — no distinguishable steps were found.';
export const UNTITLED = 'Untitled conversation';
export const REPLAY_LABEL = 'Replay the same steps every time';
export const CONFIRM_LABEL = 'Confirm before each step runs';

export const YES_NO: readonly SkillOption[] = Object.freeze([
  Object.freeze({ id: 'yes', label: 'Yes' }),
  Object.freeze({ id: 'no', label: 'No' }),
]);

/** Not stored: it lives while its offer waits for an answer. */
export interface TemplateDraft {
  name: string;
  summary: string;
  steps: string[];
  candidateParameters: SkillParameter[];
  sourceWorkspaceId: string;
}

export interface TemplateSource {
  id: string;
  /** The conversation's name; blank when it has none. */
  name: string;
}

type SourceItem = Pick<
  VerevuruzItem,
  'id' | 'type' | 'authorRole' | 'content' | 'blocks' | 'sequence' | 'turnId' | 'parentTurnId' | 'toolRun' | 'approval' | 'isIdle' | 'isTemplate'
>;

export const yesNoParameter = (id: string, label: string, yes: boolean): SkillParameter => ({
  id,
  label,
  kind: 'single',
  options: YES_NO.map((option) => ({ ...option })),
  fixedValue: yes ? 'Yes' : 'No',
});

const textParameter = (id: string, label: string, fixedValue: string): SkillParameter => ({ id, label, kind: 'text', options: [], fixedValue });

// An offer the client wrote answers to itself, so a branch walk stops at it: it is not something
// that happened in the conversation, and a second template must not replay the first offer.
const isLocalOffer = (item: SourceItem): boolean => typeof item.turnId === 'string' && item.parentTurnId === item.turnId;

/**
 * The text a turn still shows. A turn moved to recovery (deleted, or superseded by an edit or a
 * regeneration) keeps its old `content` beside the tombstone; what it said no longer happened here.
 */
function shownText(item: SourceItem): string {
  const blocks = item.blocks ?? [];
  const recovered = blocks.some((block) => block.type === 'tombstone');
  const speaks = blocks.some((block) => block.type === 'text' || block.type === 'mention');
  if (recovered && !speaks) return '';
  return typeof item.content === 'string' ? item.content.trim() : '';
}

const sequenceOf = (item: SourceItem): number => (typeof item.sequence === 'number' && Number.isFinite(item.sequence) ? item.sequence : 0);

function argumentText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'object' && value !== null) return JSON.stringify(value);
  return String(value);
}

function argumentParameter(id: string, label: string, value: unknown): SkillParameter {
  if (typeof value === 'boolean') return yesNoParameter(id, label, value);
  if (Array.isArray(value)) return textParameter(id, label, value.map(argumentText).join(', '));
  return textParameter(id, label, argumentText(value));
}

function stepsOf(items: readonly SourceItem[]): string[] {
  const steps: string[] = [];
  for (const item of items) {
    if (item.toolRun) steps.push(`Run ${item.toolRun.toolId}${item.toolRun.purpose ? `: ${item.toolRun.purpose}` : ''}`);
    if (item.approval) steps.push(`Confirm: ${item.approval.targetLabel}`);
    if (item.type === 'text' && item.authorRole === 'assistant') {
      const sentence = firstSentence(shownText(item));
      if (sentence !== '') steps.push(`Respond: ${sentence}`);
    }
  }
  const clipped = steps.map((step) => clipText(step, STEP_LIMIT));
  return clipped.length > 0 ? clipped : [NO_STEPS];
}

function parametersOf(conversationId: string, items: readonly SourceItem[]): SkillParameter[] {
  const parameters: SkillParameter[] = [
    yesNoParameter(stableId('skill-param', `${conversationId}-steps-fidelity`), REPLAY_LABEL, true),
    yesNoParameter(stableId('skill-param', `${conversationId}-confirmation`), CONFIRM_LABEL, items.some((item) => item.approval)),
  ];
  let taken = 0;
  const labels = new Set(parameters.map((parameter) => parameter.label));
  for (const item of items) {
    if (!item.toolRun) continue;
    for (const [name, value] of Object.entries(item.toolRun.sanitizedArguments ?? {})) {
      if (taken === ARGUMENT_PARAMETERS) return parameters;
      const label = humaniseKey(name);
      if (labels.has(label)) continue;
      labels.add(label);
      parameters.push(argumentParameter(stableId('skill-param', `${conversationId}-${item.toolRun.id}-${name}`), label, value));
      taken += 1;
    }
  }
  return parameters;
}

export function deriveTemplateDraft(conversation: TemplateSource, conversationItems: readonly SourceItem[]): TemplateDraft {
  const items = conversationItems
    .filter((item) => countsTowardSequence(item) && !isLocalOffer(item))
    .map((item, index) => ({ item, index }))
    .sort((a, b) => sequenceOf(a.item) - sequenceOf(b.item) || a.index - b.index)
    .map(({ item }) => item);
  const steps = stepsOf(items);
  const spoken = items.filter((item) => item.type === 'text' && shownText(item) !== '');
  const firstText = spoken[0];
  const firstReply = spoken.find((item) => item.authorRole === 'assistant');
  const name = conversation.name.trim() !== '' ? conversation.name : firstText ? firstSentence(shownText(firstText)) : UNTITLED;
  const summary = firstReply
    ? firstSentence(shownText(firstReply))
    : `Repeats ${steps.length} step${steps.length === 1 ? '' : 's'} from this conversation.`;
  return {
    name: clipText(name, NAME_LIMIT),
    summary: clipText(summary, SUMMARY_LIMIT),
    steps,
    candidateParameters: parametersOf(conversation.id, items),
    sourceWorkspaceId: conversation.id,
  };
}
