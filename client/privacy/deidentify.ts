// Nothing that names a person or carries a contact detail or record number leaves the device in
// clear: outgoing text is rewritten with placeholders, and replies are read back through the list
// of what was replaced.

export type RedactionKind = 'participant-name' | 'email' | 'phone' | 'identifier-number' | 'date';

export const redactionLabels: Readonly<Record<RedactionKind, string>> = {
  'participant-name': 'PERSON',
  email: 'EMAIL',
  phone: 'PHONE',
  'identifier-number': 'ID',
  date: 'DATE',
};

export interface RedactionEntry {
  kind: RedactionKind;
  /** The text as it stood when first replaced, in that letter case. */
  original: string;
  /** What was put in its place: "[LABEL_n]", or a participant's safe identifier verbatim. */
  placeholder: string;
}

/** A participant as the engine sees it. */
export interface RedactionParticipant {
  canonicalName: string;
  nickname?: string | null;
  safeIdentifier?: string | null;
}

export interface DeidentifyOptions {
  participants: readonly RedactionParticipant[];
  redactNicknames: boolean;
}

export function placeholderFor(kind: RedactionKind, n: number): string {
  return `[${redactionLabels[kind]}_${n}]`;
}
