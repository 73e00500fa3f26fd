import { describe, expect, it } from 'vitest';
import type { QuestionSetInquiry } from '../../../model/inquiry.ts';
import { chooseSingle, openOther, responsesOf, setFreeText, skipQuestion, toggleMulti } from './inquiry-answering.ts';
import { createInquiryProgressStore, emptyProgress } from './inquiry-progress.ts';

const set: QuestionSetInquiry = {
  id: 'consent',
  turnId: 't',
  issuedAt: '2026-01-01T00:00:00.000Z',
  state: 'pending',
  kind: 'question-set',
  questions: [
    { id: 'q-1', kind: 'single', prompt: 'When?', options: [{ id: 'opt-1', label: 'Morning' }, { id: 'opt-2', label: 'Evening' }], allowOther: true },
    { id: 'q-2', kind: 'multi', prompt: 'Which?', options: [{ id: 'opt-1', label: 'A' }, { id: 'opt-2', label: 'B' }, { id: 'opt-3', label: 'C' }], allowOther: false, maxSelections: 2 },
    { id: 'q-3', kind: 'text', prompt: 'Anything else?', options: [], allowOther: true },
  ],
};

describe('question set progress', () => {
  it('is kept per turn and inquiry, so a reused inquiry id in another reply starts afresh, and is dropped once settled', () => {
    const store = createInquiryProgressStore();
    store.set('turn-1', 'consent', { ...emptyProgress, index: 2 });
    expect(store.get('turn-2', 'consent')).toBe(emptyProgress);
    expect(store.get('turn-1', 'consent').index).toBe(2);
    store.drop('turn-1', 'consent');
    expect(store.get('turn-1', 'consent')).toBe(emptyProgress);
    expect(store.size()).toBe(0);
  });

  it('gives every question its answer, a question with nothing counts as skipped', () => {
    const [q1, q2, q3] = set.questions as [typeof set.questions[0], typeof set.questions[0], typeof set.questions[0]];
    let progress = chooseSingle(emptyProgress, q1, 'opt-2');
    progress = openOther(progress, q1);
    progress = setFreeText(progress, q1, '  after lunch ');
    for (const option of ['opt-1', 'opt-2', 'opt-3']) progress = toggleMulti(progress, q2, option);
    progress = setFreeText(progress, q3, 'x');
    progress = skipQuestion(progress, q3);
    expect(responsesOf(set, progress)).toEqual([
      { questionId: 'q-1', selected: [], freeText: 'after lunch' },
      { questionId: 'q-2', selected: [{ optionId: 'opt-2' }, { optionId: 'opt-3' }] },
      { questionId: 'q-3', skipped: true },
    ]);
    expect(responsesOf(set, emptyProgress).every((response) => response.skipped)).toBe(true);
  });
});
