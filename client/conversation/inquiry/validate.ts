// An inquiry fence holds one JSON object written by the model: every field is checked, trimmed
// and cut to its limit, and anything that does not fit the shape rejects the whole fence.
import { inquiryLimits } from './types.ts';
import type { InquiryOption, InquiryQuestion, PermissionInquiry, QuestionSetInquiry } from '../../model/inquiry.ts';

/** What an inquiry carries before it is issued: no turn, time or state yet. */
type Unissued<T> = Omit<T, 'id' | 'turnId' | 'issuedAt' | 'state' | 'decidedAt' | 'decidedBy'> & { id?: string };

export type PermissionDefinition = Omit<Unissued<PermissionInquiry>, 'expiresAt'> & {
  /** Already rounded and clamped to the allowed range. */
  expiresInSeconds?: number;
};

export type QuestionSetDefinition = Unissued<QuestionSetInquiry>;

export type InquiryDefinition = PermissionDefinition | QuestionSetDefinition;

export const DEFAULT_ACCEPT_LABEL = 'Accept';
export const DEFAULT_DECLINE_LABEL = 'Decline';

type JsonObject = Record<string, unknown>;

const isObject = (value: unknown): value is JsonObject =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const isFiniteNumber = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/** Cut to a number of characters, never through the middle of one. */
function cut(text: string, limit: number): string {
  if (text.length <= limit) return text;
  return Array.from(text).slice(0, limit).join('');
}

/** A valid text field: a string that is not blank, trimmed and cut to its limit; else null. */
export function textField(value: unknown, limit: number): string | null {
  if (typeof value !== 'string') return null;
  const trimmed = value.trim();
  return trimmed === '' ? null : cut(trimmed, limit);
}

const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));

function validateOption(value: unknown): Omit<InquiryOption, 'id'> | null {
  if (!isObject(value)) return null;
  const label = textField(value.label, inquiryLimits.optionLabel);
  if (label === null) return null;
  const detail = textField(value.detail, inquiryLimits.detail);
  return {
    label,
    ...(detail !== null ? { detail } : {}),
    ...(value.recommended === true ? { recommended: true as const } : {}),
  };
}

function validateQuestion(value: unknown, position: number, allowText: boolean): InquiryQuestion | null {
  if (!isObject(value)) return null;
  const prompt = textField(value.prompt, inquiryLimits.prompt);
  if (prompt === null) return null;
  const id = `q-${position}`;
  if (value.kind === 'text') {
    return allowText ? { id, kind: 'text', prompt, options: [], allowOther: true } : null;
  }
  if (value.kind !== 'single' && value.kind !== 'multi') return null;
  if (!Array.isArray(value.options)) return null;
  const valid = value.options.map(validateOption).filter((option) => option !== null);
  if (valid.length < inquiryLimits.minOptions) return null;
  const options = valid.slice(0, inquiryLimits.maxOptions).map((option, index) => ({ id: `opt-${index + 1}`, ...option }));
  const question: InquiryQuestion = { id, kind: value.kind, prompt, options, allowOther: value.allowOther === true };
  if (value.kind === 'multi') {
    const min = isFiniteNumber(value.min) ? clamp(Math.floor(value.min), 0, options.length) : null;
    const max = isFiniteNumber(value.max) ? clamp(Math.floor(value.max), 0, options.length) : null;
    if (min !== null) question.minSelections = max !== null && min > max ? max : min;
    if (max !== null) question.maxSelections = max;
  }
  return question;
}

function validatePermission(value: JsonObject, id: string | null): PermissionDefinition | null {
  const prompt = textField(value.prompt, inquiryLimits.prompt);
  if (prompt === null) return null;
  const detail = textField(value.detail, inquiryLimits.detail);
  const permission: PermissionDefinition = {
    kind: 'permission',
    ...(id !== null ? { id } : {}),
    prompt,
    acceptLabel: textField(value.accept, inquiryLimits.actionLabel) ?? DEFAULT_ACCEPT_LABEL,
    declineLabel: textField(value.decline, inquiryLimits.actionLabel) ?? DEFAULT_DECLINE_LABEL,
    tone: value.tone === 'danger' ? 'danger' : 'default',
    reversible: true,
    ...(detail !== null ? { detail } : {}),
  };
  if (isFiniteNumber(value.expiresInSeconds)) {
    permission.expiresInSeconds = clamp(
      Math.round(value.expiresInSeconds),
      inquiryLimits.minExpirySeconds,
      inquiryLimits.maxExpirySeconds,
    );
  }
  return permission;
}

function validateSet(value: JsonObject, id: string | null): QuestionSetDefinition | null {
  if (!Array.isArray(value.questions)) return null;
  // A permission cannot hide inside a set: it would be answered as if it were a question.
  if (value.questions.some((element) => isObject(element) && element.kind === 'permission')) return null;
  const questions: InquiryQuestion[] = [];
  for (const element of value.questions) {
    if (questions.length === inquiryLimits.maxQuestions) break;
    const question = validateQuestion(element, questions.length + 1, true);
    if (question) questions.push(question);
  }
  if (questions.length < inquiryLimits.minQuestions) return null;
  const title = textField(value.title, inquiryLimits.title);
  return { kind: 'question-set', ...(id !== null ? { id } : {}), questions, ...(title !== null ? { title } : {}) };
}

/** The definition of a fence's parsed JSON, or null when it is not a valid inquiry. */
export function validateInquiryJson(value: unknown): InquiryDefinition | null {
  if (!isObject(value)) return null;
  const id = textField(value.id, inquiryLimits.id);
  switch (value.kind) {
    case 'permission':
      return validatePermission(value, id);
    case 'single':
    case 'multi': {
      const question = validateQuestion(value, 1, false);
      return question ? { kind: 'question-set', ...(id !== null ? { id } : {}), questions: [question] } : null;
    }
    case 'set':
      return validateSet(value, id);
    default:
      return null;
  }
}
