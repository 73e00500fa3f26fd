// The answered offer completes the skill: a parameter keeps its fixed value unless the clinician
// chose only "Ask each time" for it.
import { decimalTime, isoTime } from '../../model/ids.ts';
import type { QuestionAnswer } from '../../model/inquiry.ts';
import type { SavedSkill, SkillParameter } from '../../model/skill.ts';
import type { TemplateDraft } from './derive.ts';
import { KEEP_FIXED, offeredParameters, parameterPrompt } from './offer.ts';
import { stableId } from './text.ts';

function keepsFixedValue(answer: QuestionAnswer | undefined): boolean {
  if (!answer || answer.skipped || answer.selected.length === 0) return true;
  return answer.selected.some((selected) => selected.label === KEEP_FIXED);
}

function finishedParameter(parameter: SkillParameter, answer: QuestionAnswer | undefined): SkillParameter {
  const copy: SkillParameter = { ...parameter, options: parameter.options.map((option) => ({ ...option })) };
  if (!keepsFixedValue(answer)) delete copy.fixedValue;
  return copy;
}

export const skillId = (sourceWorkspaceId: string, name: string, now: number): string =>
  stableId('skill', `${sourceWorkspaceId}-${name}-${decimalTime(now)}`);

export function finishTemplate(draft: TemplateDraft, answers: readonly QuestionAnswer[], now: number): SavedSkill {
  const byPrompt = new Map<string, QuestionAnswer>();
  for (const answer of answers) if (!byPrompt.has(answer.prompt)) byPrompt.set(answer.prompt, answer);
  return {
    id: skillId(draft.sourceWorkspaceId, draft.name, now),
    name: draft.name,
    summary: draft.summary,
    steps: [...draft.steps],
    parameters: offeredParameters(draft).map((parameter) => finishedParameter(parameter, byPrompt.get(parameterPrompt(parameter)))),
    sourceWorkspaceId: draft.sourceWorkspaceId,
    createdAt: isoTime(now),
    version: 1,
  };
}
