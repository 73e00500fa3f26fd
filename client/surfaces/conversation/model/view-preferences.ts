// The conversation's typography as the user chose it (stored as one JSON preference). Anything
// unreadable falls back to its default, field by field.

export type Typeface = 'sans' | 'editorial' | 'mono';

export interface ConversationViewPreferences {
  assistantTypeface: Typeface;
  userTypeface: Typeface;
  assistantSize: number;
  userSize: number;
  assistantWeight: 400 | 500 | 600;
  userWeight: 400 | 500 | 600;
  relaxedLineHeight: boolean;
  wideArtifacts: boolean;
}

export const defaultConversationView: ConversationViewPreferences = Object.freeze({
  assistantTypeface: 'sans',
  userTypeface: 'sans',
  assistantSize: 15,
  userSize: 15,
  assistantWeight: 400,
  userWeight: 400,
  relaxedLineHeight: false,
  wideArtifacts: true,
});

const typeface = (value: unknown): Typeface => (value === 'editorial' || value === 'mono' ? value : 'sans');
const size = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value) ? Math.min(17, Math.max(13, value)) : 15;
const weight = (value: unknown): 400 | 500 | 600 => (value === 500 || value === 600 ? value : 400);

export function readConversationView(stored: unknown): ConversationViewPreferences {
  const record = typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  return {
    assistantTypeface: typeface(record.assistantTypeface),
    userTypeface: typeface(record.userTypeface),
    assistantSize: size(record.assistantSize),
    userSize: size(record.userSize),
    assistantWeight: weight(record.assistantWeight),
    userWeight: weight(record.userWeight),
    relaxedLineHeight: record.relaxedLineHeight === true,
    wideArtifacts: record.wideArtifacts !== false,
  };
}

export const lineHeightOf = (preferences: Pick<ConversationViewPreferences, 'relaxedLineHeight'>): number =>
  preferences.relaxedLineHeight ? 1.55 : 1.4;

export const fontVariable = (face: Typeface): string =>
  face === 'editorial' ? 'var(--font-serif)' : face === 'mono' ? 'var(--font-mono)' : 'var(--font-sans)';
