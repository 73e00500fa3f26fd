import { describe, expect, it } from 'vitest';
import type { QuestionSetInquiry } from '../../model/inquiry.ts';
import { decideInquiry } from '../inquiry/decide.ts';
import { parseReplyText } from '../inquiry/parse.ts';
import type { QuestionResponse } from '../inquiry/types.ts';
import { CONFIRM_LABEL, deriveTemplateDraft, REPLAY_LABEL, type TemplateDraft } from './derive.ts';
import { finishTemplate, skillId } from './finish.ts';
import { ASK_EACH_TIME, KEEP_FIXED, templateOfferText } from './offer.ts';
import { CONVERSATION, textItem, toolRun } from './templates.test-support.ts';

const NOW = Date.parse('2026-05-01T09:30:00.000Z');

/** A draft with all five offered parameters: replay, confirmation and three tool arguments. */
function fiveParameterDraft(name = 'Sleep review'): TemplateDraft {
  const run = toolRun('r1', { doseAmount: 5, includeHistory: true, tags: ['bp', 'sleep'], extra: 'left out' });
  return deriveTemplateDraft({ id: CONVERSATION, name }, [textItem('a-1', 'assistant', 'Here is the brief. More.', { toolRun: run })]);
}

/** The offer as the client writes it, read back as every reply is read. */
function offeredSet(draft: TemplateDraft): { inquiry: QuestionSetInquiry; visibleText: string; malformed: number } {
  const parsed = parseReplyText('turn-offer', templateOfferText(draft), { now: NOW, terminal: true });
  expect(parsed.inquiries).toHaveLength(1);
  return { inquiry: parsed.inquiries[0] as QuestionSetInquiry, visibleText: parsed.visibleText, malformed: parsed.malformedInquiries };
}

describe('the template offer', () => {
  it('is a lead-in line and a question set of one "Keep it fixed" / "Ask each time" question per parameter', () => {
    const draft = fiveParameterDraft();
    expect(templateOfferText(draft).split('\n').slice(0, 3)).toEqual([`Let's turn "Sleep review" into something you can run again.`, '', '```parley:inquiry']);
    expect(templateOfferText(draft).endsWith('}\n```')).toBe(true);
    const { inquiry, visibleText, malformed } = offeredSet(draft);
    expect([visibleText, malformed]).toEqual([`Let's turn "Sleep review" into something you can run again.`, 0]);
    expect(inquiry).toMatchObject({ id: 'turn-offer-inq-1', kind: 'question-set', state: 'pending', title: 'Make "Sleep review" into a template' });
    expect(inquiry.questions.map((question) => question.prompt)).toEqual(
      [REPLAY_LABEL, CONFIRM_LABEL, 'Dose amount', 'Include history', 'Tags'].map((label) => `Should "${label}" stay fixed, or be asked again each time this runs?`),
    );
    expect(inquiry.questions[0]).toMatchObject({
      kind: 'single',
      allowOther: false,
      options: [
        { id: 'opt-1', label: KEEP_FIXED, recommended: true, detail: 'Use "Yes" every time' },
        { id: 'opt-2', label: ASK_EACH_TIME },
      ],
    });
    expect(inquiry.questions[4]!.options[0]!.detail).toBe('Use "bp, sleep" every time');
  });

  it('clips a prompt to 240 and a detail to 320 (a title of an 80-character name fits), and still reads as a valid set', () => {
    const longKey = `k${'x'.repeat(300)}`;
    const draft = deriveTemplateDraft({ id: CONVERSATION, name: 'N'.repeat(80) }, [
      textItem('a-1', 'assistant', 'Ok.', { toolRun: toolRun('r1', { [longKey]: 'v'.repeat(400) }) }),
    ]);
    const { inquiry } = offeredSet(draft);
    expect(inquiry.title).toBe(`Make "${'N'.repeat(80)}" into a template`);
    const last = inquiry.questions[2]!;
    expect([last.prompt.length, last.prompt.endsWith('…'), last.options[0]!.detail!.length]).toEqual([240, true, 320]);
  });
});

describe('finishing a template', () => {
  const answered = (draft: TemplateDraft, responses: QuestionResponse[]) => {
    const { inquiry } = offeredSet(draft);
    const { answer } = decideInquiry(inquiry, { kind: 'answer', answers: responses, decidedBy: 'p-patient' }, NOW);
    return finishTemplate(draft, answer!.answers, NOW);
  };
  const keep = (questionId: string): QuestionResponse => ({ questionId, selected: [{ optionId: 'opt-1' }] });
  const ask = (questionId: string): QuestionResponse => ({ questionId, selected: [{ optionId: 'opt-2' }] });

  it.each([
    ['every parameter kept fixed', ['q-1', 'q-2', 'q-3', 'q-4', 'q-5'].map(keep), ['Yes', 'No', '5', 'Yes', 'bp, sleep']],
    ['"Ask each time" for replay drops its fixed value', [ask('q-1'), keep('q-2'), ask('q-5')], [undefined, 'No', '5', 'Yes', undefined]],
    ['a skipped or unanswered question keeps its fixed value', [{ questionId: 'q-1', skipped: true }, ask('q-3')], ['Yes', 'No', undefined, 'Yes', 'bp, sleep']],
  ])('%s', (_label, responses, fixed) => {
    const skill = answered(fiveParameterDraft(), responses);
    expect(skill.parameters.map((parameter) => parameter.fixedValue)).toEqual(fixed);
    expect(skill.parameters.every((parameter) => parameter.fixedValue !== undefined || !('fixedValue' in parameter))).toBe(true);
  });

  it('is the draft with its parameters, a stable id of conversation, name and millisecond, and version 1', () => {
    const draft = fiveParameterDraft();
    const skill = finishTemplate(draft, [], NOW);
    expect(skill).toEqual({
      id: skillId(CONVERSATION, 'Sleep review', NOW),
      name: 'Sleep review',
      summary: 'Here is the brief.',
      steps: ['Run visit-brief: Prepare a visit brief', 'Respond: Here is the brief.'],
      parameters: draft.candidateParameters,
      sourceWorkspaceId: CONVERSATION,
      createdAt: '2026-05-01T09:30:00.000Z',
      version: 1,
    });
    expect(skill.id).toMatch(/^skill-[0-9a-z]+$/);
    expect(finishTemplate(draft, [], NOW + 1).id).not.toBe(skill.id);
  });

  it('matches answers to long labels by the clipped prompt the offer asked', () => {
    const draft = deriveTemplateDraft({ id: CONVERSATION, name: 'Long' }, [textItem('a-1', 'assistant', 'Ok.', { toolRun: toolRun('r1', { [`k${'x'.repeat(300)}`]: true }) })]);
    expect(answered(draft, [keep('q-1'), keep('q-2'), ask('q-3')]).parameters.map((parameter) => parameter.fixedValue)).toEqual(['Yes', 'No', undefined]);
  });
});
