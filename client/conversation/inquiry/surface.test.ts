import { describe, expect, it } from 'vitest';
import { canProceed, dialogTitle, permissionActions, permissionLine, questionCounter, settledNotice, settledWord, toggleChoice } from './surface.ts';
import { decideInquiry } from './decide.ts';
import type { InquiryQuestion, PermissionInquiry, QuestionSetInquiry } from '../../model/inquiry.ts';

const at = '2025-04-01T12:00:00.000Z';
const multi: InquiryQuestion = {
  id: 'q-1',
  kind: 'multi',
  prompt: 'Which symptoms?',
  options: ['Headache', 'Nausea', 'Fatigue', 'Dizziness'].map((label, i) => ({ id: `opt-${i + 1}`, label })),
  allowOther: true,
  minSelections: 2,
  maxSelections: 2,
};
const single: InquiryQuestion = { id: 'q-2', kind: 'single', prompt: 'Sleep?', options: multi.options.slice(0, 2), allowOther: true };
const text: InquiryQuestion = { id: 'q-3', kind: 'text', prompt: 'Notes?', options: [], allowOther: true };
const set: QuestionSetInquiry = { id: 'i', turnId: 't', issuedAt: at, state: 'pending', kind: 'question-set', questions: [multi, single, text] };
const permission: PermissionInquiry = {
  id: 'p', turnId: 't', issuedAt: at, state: 'pending', kind: 'permission', prompt: 'May I?', acceptLabel: 'Yes', declineLabel: 'No', tone: 'danger', reversible: true, detail: 'It drafts a letter',
};

describe('the answer surface', () => {
  it.each([
    ['answered', 'Answered'],
    ['accepted', 'Approved'],
    ['declined', 'Declined'],
    ['dismissed', 'Put down'],
    ['superseded', 'Asked again'],
    ['expired', 'Expired'],
    ['follow-up', 'Follow-up'],
  ])('settles %s as "%s"', (value, word) => {
    expect(settledWord(value)).toBe(word);
  });

  it('a settled set shows its answers, a skipped question by its prompt', () => {
    const { inquiry, answer } = decideInquiry(
      set,
      {
        kind: 'answer',
        decidedBy: 'p-1',
        answers: [
          { questionId: 'q-1', selected: [{ optionId: 'opt-3' }, { optionId: 'opt-1' }], freeText: 'dizzy' },
          { questionId: 'q-3', freeText: 'none' },
        ],
      },
      Date.parse(at),
    );
    expect(settledNotice(inquiry, answer)).toEqual({
      word: 'Answered',
      prompt: 'Which symptoms?',
      lines: ['Fatigue · Headache · "dizzy"', 'Sleep? — skipped', '"none"'],
    });
  });

  it('a settled permission reads as approved, with its prompt', () => {
    expect(settledNotice({ ...permission, state: 'answered' })).toEqual({ word: 'Approved', prompt: 'May I?', lines: [] });
    expect(settledNotice({ ...set, title: 'Intake', state: 'superseded' }).word).toBe('Asked again');
  });

  it('a permission offers its labels and always "Always allow"', () => {
    expect(permissionActions(permission).map((a) => a.label)).toEqual(['Yes', 'Always allow', 'No']);
    expect(permissionLine(permission)).toBe('May I? · It drafts a letter');
    expect(dialogTitle(permission)).toBe('Permission');
    expect(dialogTitle(set)).toBe('Questions');
  });

  it('choosing beyond the maximum drops the earliest choice; choosing again un-chooses', () => {
    expect(toggleChoice(['opt-1', 'opt-2'], 'opt-3', multi)).toEqual(['opt-2', 'opt-3']);
    expect(toggleChoice(['opt-1', 'opt-2'], 'opt-1', multi)).toEqual(['opt-2']);
    expect(toggleChoice(['opt-1'], 'opt-2', { ...multi, maxSelections: undefined })).toEqual(['opt-1', 'opt-2']);
  });

  it.each([
    ['a multi question below its minimum', multi, ['opt-1'], '', false, false],
    ['a multi question at its minimum', multi, ['opt-1', 'opt-2'], '', false, true],
    ['a multi question without a minimum needs one', { ...multi, minSelections: 0 }, [], '', false, false],
    ['a text question with blank text', text, [], '  ', false, false],
    ['a text question with text', text, [], 'ok', false, true],
    ['a single question with "Something else" open', single, ['opt-1'], '', true, false],
  ])('%s may proceed: %s', (_name, question, chosen, freeText, otherOpen, allowed) => {
    expect(canProceed(question, chosen, freeText, otherOpen)).toBe(allowed);
  });

  it('counts questions only in a set of several', () => {
    expect([questionCounter(1, 3), questionCounter(0, 1)]).toEqual(['2/3', null]);
  });
});
