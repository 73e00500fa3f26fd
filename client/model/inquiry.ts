// The records of a structured exchange: what the assistant asked (an `Inquiry`, held in an inquiry
// block of its turn) and what the clinician decided (an `InquiryAnswer`, held in a turn of its own).

export type InquiryState = 'pending' | 'answered' | 'declined' | 'dismissed' | 'expired' | 'superseded';

export type InquiryKind = 'permission' | 'question-set';

export type PermissionTone = 'danger' | 'default';

interface InquiryCommon {
  id: string;
  /** The assistant turn that asked. */
  turnId: string;
  issuedAt: string;
  state: InquiryState;
  decidedAt?: string;
  decidedBy?: string;
}

export interface PermissionInquiry extends InquiryCommon {
  kind: 'permission';
  prompt: string;
  acceptLabel: string;
  declineLabel: string;
  tone: PermissionTone;
  /** Every permission can be taken back, which is why "Always allow" is always offered. */
  reversible: true;
  detail?: string;
  expiresAt?: string;
}

export type QuestionKind = 'single' | 'multi' | 'text';

export interface InquiryOption {
  id: string;
  label: string;
  detail?: string;
  recommended?: true;
}

export interface InquiryQuestion {
  id: string;
  kind: QuestionKind;
  prompt: string;
  /** Empty for text questions. */
  options: InquiryOption[];
  allowOther: boolean;
  minSelections?: number;
  maxSelections?: number;
}

export interface QuestionSetInquiry extends InquiryCommon {
  kind: 'question-set';
  questions: InquiryQuestion[];
  title?: string;
}

export type Inquiry = PermissionInquiry | QuestionSetInquiry;

export type InquiryDisposition = 'accepted' | 'declined' | 'dismissed' | 'follow-up' | 'answered';

export interface SelectedOption {
  optionId: string;
  label: string;
  note?: string;
}

export interface QuestionAnswer {
  questionId: string;
  prompt: string;
  selected: SelectedOption[];
  freeText?: string;
  skipped: boolean;
}

export interface InquiryAnswer {
  inquiryId: string;
  disposition: InquiryDisposition;
  /** Empty for permissions. */
  answers: QuestionAnswer[];
  decidedAt: string;
  decidedBy: string;
  /** Only for a permission accepted as always allowed. */
  scope?: 'always';
}
