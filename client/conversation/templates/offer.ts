// The question set that asks, parameter by parameter, what stays fixed in a template, and the
// reply text that carries it, written into the conversation as an ordinary inquiry fence.
import type { SkillParameter } from '../../model/skill.ts';
import { inquiryLimits } from '../inquiry/types.ts';
import type { TemplateDraft } from './derive.ts';
import { clipText } from './text.ts';

export const OFFERED_PARAMETERS = 5;
export const MIN_OFFERED_PARAMETERS = 2;
export const KEEP_FIXED = 'Keep it fixed';
export const ASK_EACH_TIME = 'Ask each time';
export const INQUIRY_TAG_LINE = '```parley:inquiry';
export const FENCE_CLOSE = '```';

export const FALLBACK_PARAMETER: Readonly<SkillParameter> = Object.freeze({
  id: 'skill-param-fallback',
  label: 'Run this template unattended',
  kind: 'single',
  options: [
    { id: 'yes', label: 'Yes' },
    { id: 'no', label: 'No' },
  ],
  fixedValue: 'No',
});

/** The fence's JSON as the inquiry validator reads it. */
export interface TemplateOfferDefinition {
  kind: 'set';
  title: string;
  questions: {
    kind: 'single';
    prompt: string;
    options: { label: string; recommended?: true; detail?: string }[];
  }[];
}

/** The parameters the offer asks about: the first five, padded to two with the fallback. */
export function offeredParameters(draft: Pick<TemplateDraft, 'candidateParameters'>): SkillParameter[] {
  const taken = draft.candidateParameters.slice(0, OFFERED_PARAMETERS);
  if (taken.length >= MIN_OFFERED_PARAMETERS) return taken;
  return [...taken, { ...FALLBACK_PARAMETER, options: FALLBACK_PARAMETER.options.map((option) => ({ ...option })) }].slice(0, MIN_OFFERED_PARAMETERS);
}

/** The question that asks about one parameter; answers are matched back to it by this prompt. */
export const parameterPrompt = (parameter: Pick<SkillParameter, 'label'>): string =>
  clipText(`Should "${parameter.label}" stay fixed, or be asked again each time this runs?`, inquiryLimits.prompt);

export function templateOfferDefinition(draft: TemplateDraft): TemplateOfferDefinition {
  return {
    kind: 'set',
    title: clipText(`Make "${draft.name}" into a template`, inquiryLimits.title),
    questions: offeredParameters(draft).map((parameter) => ({
      kind: 'single',
      prompt: parameterPrompt(parameter),
      options: [
        {
          label: KEEP_FIXED,
          recommended: true,
          ...(parameter.fixedValue !== undefined ? { detail: clipText(`Use "${parameter.fixedValue}" every time`, inquiryLimits.detail) } : {}),
        },
        { label: ASK_EACH_TIME },
      ],
    })),
  };
}

/** The assistant turn's text: one line of lead-in and the fence holding the question set. */
export function templateOfferText(draft: TemplateDraft): string {
  return [
    `Let's turn "${draft.name}" into something you can run again.`,
    '',
    INQUIRY_TAG_LINE,
    JSON.stringify(templateOfferDefinition(draft)),
    FENCE_CLOSE,
  ].join('\n');
}
