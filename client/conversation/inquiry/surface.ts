// What the answer surface shows and allows, as plain rules it calls: the settled notice, the
// choices of a multi question, when "Next" may be pressed, and the permission's actions.
import type { Inquiry, InquiryAnswer, InquiryQuestion, PermissionInquiry } from '../../model/inquiry.ts';

export const ALWAYS_ALLOW = 'Always allow';
export const NOT_NOW = 'Not now';
export const NOT_NOW_LABEL = 'Put this question down';
export const SKIP = 'Skip';
export const SOMETHING_ELSE = 'Something else';
export const TEXT_PLACEHOLDER = 'Type your answer…';
export const OTHER_PLACEHOLDER = 'Something else…';
export const BACK_TO_THREAD = 'Back to the thread';
export const CLOSE_AND_RETURN = 'Close and return to the thread';
export const CHOSEN_MARK = '✓';
export const UNCHOSEN_MARK = '＋';

const SETTLED_WORDS: Readonly<Record<string, string>> = {
  answered: 'Answered',
  accepted: 'Approved',
  declined: 'Declined',
  dismissed: 'Put down',
  superseded: 'Asked again',
  expired: 'Expired',
};

export function settledWord(value: string): string {
  return SETTLED_WORDS[value] ?? (value === '' ? value : value[0]!.toUpperCase() + value.slice(1));
}

export interface SettledNotice {
  word: string;
  prompt: string;
  lines: string[];
}

/** A settled inquiry, or the answer that settled it. */
export function settledNotice(inquiry: Inquiry, answer: InquiryAnswer | null = null): SettledNotice {
  const value = answer ? answer.disposition : inquiry.kind === 'permission' && inquiry.state === 'answered' ? 'accepted' : inquiry.state;
  const prompt = inquiry.kind === 'permission' ? inquiry.prompt : (inquiry.title ?? inquiry.questions[0]?.prompt ?? '');
  const lines = (answer?.answers ?? []).map((entry) => {
    if (entry.skipped) return `${entry.prompt} — skipped`;
    const items = entry.selected.map((choice) => choice.label);
    if (entry.freeText !== undefined) items.push(`"${entry.freeText}"`);
    return items.join(' · ');
  });
  return { word: settledWord(value), prompt, lines };
}

/** The permission's actions in order; every permission is reversible, so "Always allow" is always offered. */
export function permissionActions(inquiry: PermissionInquiry): { label: string; decision: 'accept-once' | 'accept-always' | 'decline' }[] {
  return [
    { label: inquiry.acceptLabel, decision: 'accept-once' },
    { label: ALWAYS_ALLOW, decision: 'accept-always' },
    { label: inquiry.declineLabel, decision: 'decline' },
  ];
}

export function permissionAccessibleLabel(inquiry: PermissionInquiry): string {
  return `Permission requested: ${inquiry.prompt}`;
}

/** The permission's line: the prompt, then "· " and the detail when there is one. */
export function permissionLine(inquiry: PermissionInquiry): string {
  return inquiry.detail !== undefined ? `${inquiry.prompt} · ${inquiry.detail}` : inquiry.prompt;
}

/** Toggles a choice; choosing beyond the maximum drops the earliest choice. */
export function toggleChoice(chosen: readonly string[], optionId: string, question: InquiryQuestion): string[] {
  if (chosen.includes(optionId)) return chosen.filter((id) => id !== optionId);
  const max = question.maxSelections ?? question.options.length;
  const next = [...chosen, optionId];
  return max > 0 && next.length > max ? next.slice(next.length - max) : next;
}

/** Whether "Next" (or "Done") may be pressed for the question in hand. */
export function canProceed(question: InquiryQuestion, chosen: readonly string[], freeText: string, otherOpen: boolean): boolean {
  if (question.kind === 'text' || (question.kind === 'single' && otherOpen)) return freeText.trim() !== '';
  if (question.kind === 'multi') return chosen.length >= Math.max(1, question.minSelections ?? 0);
  return chosen.length > 0;
}

/** "2/3" over a set of several questions; nothing for a single question. */
export function questionCounter(index: number, count: number): string | null {
  return count > 1 ? `${index + 1}/${count}` : null;
}

export function offersSkip(question: InquiryQuestion): boolean {
  return question.allowOther || question.kind === 'text';
}

export function dialogTitle(inquiry: Inquiry): string {
  return inquiry.kind === 'permission' ? 'Permission' : (inquiry.title ?? 'Questions');
}
