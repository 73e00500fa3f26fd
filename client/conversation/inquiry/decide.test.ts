import { describe, expect, it } from 'vitest';
import { decideInquiry, normaliseQuestionAnswer } from './decide.ts';
import { answerTranscript, inquiryTranscript } from './transcript.ts';
import type { InquiryDecision } from './types.ts';
import type { InquiryAnswer, InquiryQuestion, InquiryState, PermissionInquiry, QuestionSetInquiry } from '../../model/inquiry.ts';

const t = Date.UTC(2025, 3, 1, 12, 0, 0);
const at = new Date(t).toISOString();
const by = 'participant-patient-1';

const permission: PermissionInquiry = {
  id: 'inq-p',
  turnId: 'turn-a',
  issuedAt: at,
  state: 'pending',
  kind: 'permission',
  prompt: 'May I draft a referral letter?',
  acceptLabel: 'Accept',
  declineLabel: 'Decline',
  tone: 'default',
  reversible: true,
};

const single: InquiryQuestion = {
  id: 'q-1',
  kind: 'single',
  prompt: 'How did she sleep?',
  options: [
    { id: 'opt-1', label: 'Well' },
    { id: 'opt-2', label: 'Badly' },
  ],
  allowOther: true,
};
const multi: InquiryQuestion = {
  id: 'q-2',
  kind: 'multi',
  prompt: 'Which symptoms?',
  options: [
    { id: 'opt-1', label: 'Headache' },
    { id: 'opt-2', label: 'Nausea' },
    { id: 'opt-3', label: 'Fatigue' },
  ],
  allowOther: false,
};
const text: InquiryQuestion = { id: 'q-3', kind: 'text', prompt: 'Anything else?', options: [], allowOther: true };
const questionSet: QuestionSetInquiry = {
  id: 'inq-q',
  turnId: 'turn-a',
  issuedAt: at,
  state: 'pending',
  kind: 'question-set',
  title: 'Sleep review',
  questions: [single, multi, text],
};

const answerAll: InquiryDecision = {
  kind: 'answer',
  decidedBy: by,
  answers: [
    { questionId: 'q-1', selected: [{ optionId: 'opt-2', note: ' woke at 3 ' }] },
    { questionId: 'q-2', selected: [{ optionId: 'opt-3' }, { optionId: 'opt-1' }] },
    { questionId: 'q-3', freeText: ' none ' },
  ],
};
const skipAll: InquiryDecision = { kind: 'answer', decidedBy: by, answers: [{ questionId: 'q-1', skipped: true }] };

describe('deciding an inquiry', () => {
  it.each<[string, PermissionInquiry | QuestionSetInquiry, InquiryDecision, InquiryState, Partial<InquiryAnswer> | null]>([
    ['supersede a permission', permission, { kind: 'supersede', decidedBy: by }, 'superseded', null],
    ['supersede a set', questionSet, { kind: 'supersede', decidedBy: by }, 'superseded', null],
    ['dismiss a set', questionSet, { kind: 'dismiss', decidedBy: by }, 'dismissed', null],
    ['accept once', permission, { kind: 'accept', scope: 'once', decidedBy: by }, 'answered', { disposition: 'accepted', answers: [] }],
    ['always allow', permission, { kind: 'accept', scope: 'always', decidedBy: by }, 'answered', { disposition: 'accepted', scope: 'always' }],
    ['decline', permission, { kind: 'decline', decidedBy: by }, 'declined', { disposition: 'declined', answers: [] }],
    ['ask for a fresh take', questionSet, { kind: 'follow-up', decidedBy: by }, 'dismissed', { disposition: 'follow-up', answers: [] }],
    ['answer a set', questionSet, answerAll, 'answered', { disposition: 'answered' }],
    ['skip every question', questionSet, skipAll, 'dismissed', { disposition: 'dismissed' }],
  ])('%s', (_name, inquiry, decision, state, answer) => {
    const result = decideInquiry(inquiry, decision, t);
    expect(result.inquiry).toMatchObject({ state, decidedAt: at, decidedBy: by });
    if (answer === null) expect(result.answer).toBeNull();
    else expect(result.answer).toMatchObject({ inquiryId: inquiry.id, decidedAt: at, decidedBy: by, ...answer });
    if (answer && !('scope' in answer)) expect(result.answer).not.toHaveProperty('scope');
  });

  it.each<[string, PermissionInquiry | QuestionSetInquiry, InquiryDecision]>([
    ['accept on a set', questionSet, { kind: 'accept', scope: 'once', decidedBy: by }],
    ['decline on a set', questionSet, { kind: 'decline', decidedBy: by }],
    ['answer on a permission', permission, answerAll],
    ['follow-up on a permission', permission, { kind: 'follow-up', decidedBy: by }],
    ['anything on an answered inquiry', { ...permission, state: 'answered' }, { kind: 'dismiss', decidedBy: by }],
    ['anything on a superseded inquiry', { ...questionSet, state: 'superseded' }, answerAll],
  ])('%s changes nothing', (_name, inquiry, decision) => {
    expect(decideInquiry(inquiry, decision, t)).toEqual({ inquiry, answer: null });
    expect(decideInquiry(inquiry, decision, t).inquiry).toBe(inquiry);
  });

  it('a permission at or past its expiry expires whatever the decision', () => {
    const expiring = { ...permission, expiresAt: at };
    for (const decision of [{ kind: 'accept', scope: 'always', decidedBy: by }, { kind: 'supersede', decidedBy: by }] as const) {
      const result = decideInquiry(expiring, decision, t);
      expect(result.answer).toBeNull();
      expect(result.inquiry.state).toBe('expired');
      expect(result.inquiry).not.toHaveProperty('decidedAt');
    }
    expect(decideInquiry(expiring, { kind: 'accept', scope: 'once', decidedBy: by }, t - 1).inquiry.state).toBe('answered');
  });

  it('answers are normalised per question, in question order', () => {
    const { answer } = decideInquiry(questionSet, answerAll, t);
    expect(answer!.answers).toEqual([
      { questionId: 'q-1', prompt: 'How did she sleep?', selected: [{ optionId: 'opt-2', label: 'Badly', note: 'woke at 3' }], skipped: false },
      {
        questionId: 'q-2',
        prompt: 'Which symptoms?',
        selected: [
          { optionId: 'opt-3', label: 'Fatigue' },
          { optionId: 'opt-1', label: 'Headache' },
        ],
        skipped: false,
      },
      { questionId: 'q-3', prompt: 'Anything else?', selected: [], freeText: 'none', skipped: false },
    ]);
  });

  it.each<[string, InquiryQuestion, Parameters<typeof normaliseQuestionAnswer>[1], Record<string, unknown>]>([
    ['no answer is skipped', single, undefined, { selected: [], skipped: true }],
    ['a skip drops what was chosen', single, { questionId: 'q-1', skipped: true, selected: [{ optionId: 'opt-1' }] }, { selected: [], skipped: true }],
    ['a single question keeps only the first valid choice', single, { questionId: 'q-1', selected: [{ optionId: 'nope' }, { optionId: 'opt-2' }, { optionId: 'opt-1' }] }, { selected: [{ optionId: 'opt-2', label: 'Badly' }], skipped: false }],
    ['repeats and blank notes are dropped', multi, { questionId: 'q-2', selected: [{ optionId: 'opt-1', note: '  ' }, { optionId: 'opt-1' }] }, { selected: [{ optionId: 'opt-1', label: 'Headache' }], skipped: false }],
    ['free text needs a question that allows it', multi, { questionId: 'q-2', freeText: 'dizzy' }, { selected: [], skipped: true }],
    ['blank free text counts as none', text, { questionId: 'q-3', freeText: '   ' }, { selected: [], skipped: true }],
  ])('%s', (_name, question, response, expected) => {
    const answer = normaliseQuestionAnswer(question, response);
    expect(answer).toMatchObject({ questionId: question.id, prompt: question.prompt, ...expected });
    expect(answer).not.toHaveProperty('freeText');
  });
});

describe('transcript lines', () => {
  it.each<[InquiryState, string]>([
    ['pending', 'awaiting decision'],
    ['answered', 'accepted'],
    ['declined', 'declined'],
    ['dismissed', 'dismissed'],
    ['expired', 'expired'],
    ['superseded', 'not answered'],
  ])('a %s permission reads "%s"', (state, words) => {
    expect(inquiryTranscript({ ...permission, state })).toBe(`[permission requested: May I draft a referral letter? — ${words}]`);
  });

  it('a question set lists its prompts, answered only when the set was', () => {
    expect(inquiryTranscript({ ...questionSet, state: 'answered' })).toBe(
      '[questions asked: Sleep review]\n- How did she sleep? — answered\n- Which symptoms? — answered\n- Anything else? — answered',
    );
    const { title: _title, ...untitled } = questionSet;
    expect(inquiryTranscript({ ...untitled, state: 'dismissed' })).toBe(
      '[questions asked]\n- How did she sleep? — not answered\n- Which symptoms? — not answered\n- Anything else? — not answered',
    );
  });

  const answerOf = (decision: InquiryDecision, inquiry: PermissionInquiry | QuestionSetInquiry = permission) =>
    decideInquiry(inquiry, decision, t).answer!;

  it.each([
    ['always allowed', answerOf({ kind: 'accept', scope: 'always', decidedBy: by }), '[permission accepted — standing approval, treat as always allowed]'],
    ['accepted once', answerOf({ kind: 'accept', scope: 'once', decidedBy: by }), '[permission accepted]'],
    ['declined', answerOf({ kind: 'decline', decidedBy: by }), '[permission declined]'],
    ['dismissed', answerOf(skipAll, questionSet), '[inquiry dismissed without answers]'],
    [
      'set aside for a fresh take',
      answerOf({ kind: 'follow-up', decidedBy: by }, questionSet),
      '[the clinician set these questions aside and asked for a fresh take — re-ask what you need, differently or more simply]',
    ],
    [
      'answered',
      answerOf(
        {
          kind: 'answer',
          decidedBy: by,
          answers: [
            { questionId: 'q-1', selected: [{ optionId: 'opt-2', note: 'woke at 3' }], freeText: 'then dozed' },
            { questionId: 'q-3', freeText: 'no "naps"' },
          ],
        },
        questionSet,
      ),
      '[answers]\n- How did she sleep? — Badly (note: "woke at 3"); also: "then dozed"\n- Which symptoms? — (skipped)\n- Anything else? — also: "no "naps""',
    ],
  ])('an answer %s', (_name, answer, line) => {
    expect(answerTranscript(answer)).toBe(line);
  });
});
