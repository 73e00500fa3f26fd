// The inquiry state machine: a decision applies to a pending inquiry of the kind it fits, an
// expired permission can only expire, and every other state is final.
import { isoTime } from '../../model/ids.ts';
import type { InquiryDecision, QuestionResponse } from './types.ts';
import type { Inquiry, InquiryAnswer, InquiryQuestion, QuestionAnswer, QuestionSetInquiry, SelectedOption } from '../../model/inquiry.ts';

export interface DecisionResult {
  inquiry: Inquiry;
  answer: InquiryAnswer | null;
}

/** One question's answer as recorded: unknown and repeated options dropped, blank notes and text left out. */
export function normaliseQuestionAnswer(question: InquiryQuestion, response: QuestionResponse | null | undefined): QuestionAnswer {
  const skipped: QuestionAnswer = { questionId: question.id, prompt: question.prompt, selected: [], skipped: true };
  if (!response || response.skipped) return skipped;
  const selected: SelectedOption[] = [];
  const seen = new Set<string>();
  for (const choice of response.selected ?? []) {
    const option = question.options.find((candidate) => candidate.id === choice.optionId);
    if (!option || seen.has(option.id)) continue;
    seen.add(option.id);
    const note = typeof choice.note === 'string' ? choice.note.trim() : '';
    selected.push({ optionId: option.id, label: option.label, ...(note !== '' ? { note } : {}) });
    if (question.kind === 'single') break;
  }
  const freeText = question.allowOther && typeof response.freeText === 'string' ? response.freeText.trim() : '';
  if (selected.length === 0 && freeText === '') return skipped;
  return { questionId: question.id, prompt: question.prompt, selected, ...(freeText !== '' ? { freeText } : {}), skipped: false };
}

function answersFor(inquiry: QuestionSetInquiry, responses: readonly QuestionResponse[]): QuestionAnswer[] {
  return inquiry.questions.map((question) =>
    normaliseQuestionAnswer(question, responses.find((response) => response.questionId === question.id)),
  );
}

export function isExpired(inquiry: Inquiry, now: number): boolean {
  if (inquiry.kind !== 'permission' || inquiry.expiresAt === undefined) return false;
  const expiresAt = Date.parse(inquiry.expiresAt);
  return !Number.isNaN(expiresAt) && expiresAt <= now;
}

/** Applies a decision at time `now`; an inquiry that does not change comes back as the same object. */
export function decideInquiry(inquiry: Inquiry, decision: InquiryDecision, now: number): DecisionResult {
  const unchanged: DecisionResult = { inquiry, answer: null };
  if (inquiry.state !== 'pending') return unchanged;
  if (isExpired(inquiry, now)) return { inquiry: { ...inquiry, state: 'expired' }, answer: null };

  const decidedAt = isoTime(now);
  const decided = { decidedAt, decidedBy: decision.decidedBy };
  const answer = (fields: Pick<InquiryAnswer, 'disposition' | 'answers'> & { scope?: 'always' }): InquiryAnswer => ({
    inquiryId: inquiry.id,
    ...fields,
    ...decided,
  });

  switch (decision.kind) {
    case 'supersede':
      return { inquiry: { ...inquiry, state: 'superseded', ...decided }, answer: null };
    case 'dismiss':
      return { inquiry: { ...inquiry, state: 'dismissed', ...decided }, answer: null };
    case 'accept':
      if (inquiry.kind !== 'permission') return unchanged;
      return {
        inquiry: { ...inquiry, state: 'answered', ...decided },
        answer: answer({ disposition: 'accepted', answers: [], ...(decision.scope === 'always' ? { scope: 'always' as const } : {}) }),
      };
    case 'decline':
      if (inquiry.kind !== 'permission') return unchanged;
      return { inquiry: { ...inquiry, state: 'declined', ...decided }, answer: answer({ disposition: 'declined', answers: [] }) };
    case 'follow-up':
      if (inquiry.kind !== 'question-set') return unchanged;
      return { inquiry: { ...inquiry, state: 'dismissed', ...decided }, answer: answer({ disposition: 'follow-up', answers: [] }) };
    case 'answer': {
      if (inquiry.kind !== 'question-set') return unchanged;
      const answers = answersFor(inquiry, decision.answers);
      const allSkipped = answers.every((entry) => entry.skipped);
      return {
        inquiry: { ...inquiry, state: allSkipped ? 'dismissed' : 'answered', ...decided },
        answer: answer({ disposition: allSkipped ? 'dismissed' : 'answered', answers }),
      };
    }
    default:
      return unchanged;
  }
}
