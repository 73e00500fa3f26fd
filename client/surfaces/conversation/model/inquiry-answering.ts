// The answer surface's steps over a question set, as plain functions of the progress kept for it.
import type { InquiryQuestion, QuestionSetInquiry } from '../../../model/inquiry.ts';
import type { QuestionResponse } from '../../../conversation/inquiry/types.ts';
import { toggleChoice } from '../../../conversation/inquiry/surface.ts';
import type { InquiryProgress } from './inquiry-progress.ts';

const without = <T>(list: readonly T[], value: T): T[] => list.filter((entry) => entry !== value);

export function chooseSingle(progress: InquiryProgress, question: InquiryQuestion, optionId: string): InquiryProgress {
  return {
    ...progress,
    chosen: { ...progress.chosen, [question.id]: [optionId] },
    otherOpen: without(progress.otherOpen, question.id),
    skipped: without(progress.skipped, question.id),
  };
}

export function toggleMulti(progress: InquiryProgress, question: InquiryQuestion, optionId: string): InquiryProgress {
  return {
    ...progress,
    chosen: { ...progress.chosen, [question.id]: toggleChoice(progress.chosen[question.id] ?? [], optionId, question) },
    skipped: without(progress.skipped, question.id),
  };
}

export function openOther(progress: InquiryProgress, question: InquiryQuestion): InquiryProgress {
  return {
    ...progress,
    chosen: { ...progress.chosen, [question.id]: [] },
    otherOpen: [...without(progress.otherOpen, question.id), question.id],
  };
}

export function setFreeText(progress: InquiryProgress, question: InquiryQuestion, text: string): InquiryProgress {
  return { ...progress, freeText: { ...progress.freeText, [question.id]: text }, skipped: without(progress.skipped, question.id) };
}

/** "Skip" clears the question's answer. */
export function skipQuestion(progress: InquiryProgress, question: InquiryQuestion): InquiryProgress {
  const chosen = { ...progress.chosen };
  delete chosen[question.id];
  const freeText = { ...progress.freeText };
  delete freeText[question.id];
  return {
    ...progress,
    chosen,
    freeText,
    otherOpen: without(progress.otherOpen, question.id),
    skipped: [...without(progress.skipped, question.id), question.id],
  };
}

export function advance(progress: InquiryProgress): InquiryProgress {
  return { ...progress, index: progress.index + 1 };
}

export const isLastQuestion = (inquiry: QuestionSetInquiry, progress: InquiryProgress): boolean =>
  progress.index >= inquiry.questions.length - 1;

/** Every question's selections and free text; a question with neither counts as skipped. */
export function responsesOf(inquiry: QuestionSetInquiry, progress: InquiryProgress): QuestionResponse[] {
  return inquiry.questions.map((question) => {
    if (progress.skipped.includes(question.id)) return { questionId: question.id, skipped: true };
    const selected = (progress.chosen[question.id] ?? []).map((optionId) => ({ optionId }));
    const text = (progress.freeText[question.id] ?? '').trim();
    const freeText = question.allowOther || question.kind === 'text' ? text : '';
    if (selected.length === 0 && freeText === '') return { questionId: question.id, skipped: true };
    return { questionId: question.id, selected, ...(freeText !== '' ? { freeText } : {}) };
  });
}
