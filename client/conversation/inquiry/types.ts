// What the inquiry engine works with beside the stored records: the answers a surface gives and
// the decisions it asks for, and the limits a well-formed inquiry keeps.

/** What the answer surface gives for one question; anything missing counts as skipped. */
export interface QuestionResponse {
  questionId: string;
  selected?: { optionId: string; note?: string }[];
  freeText?: string;
  skipped?: boolean;
}

export type InquiryDecision =
  | { kind: 'supersede'; decidedBy: string }
  | { kind: 'dismiss'; decidedBy: string }
  | { kind: 'accept'; scope: 'once' | 'always'; decidedBy: string }
  | { kind: 'decline'; decidedBy: string }
  | { kind: 'follow-up'; decidedBy: string }
  | { kind: 'answer'; answers: QuestionResponse[]; decidedBy: string };

/** Character limits count after trimming. */
export const inquiryLimits = {
  prompt: 240,
  detail: 320,
  optionLabel: 80,
  actionLabel: 24,
  title: 120,
  id: 64,
  minOptions: 2,
  maxOptions: 8,
  minQuestions: 2,
  maxQuestions: 5,
  minExpirySeconds: 60,
  maxExpirySeconds: 86400,
} as const;
