// The records the de-identification engine speaks in: what kinds of text it replaces, the
// placeholders it puts in their place, and the list of what it replaced.

export type RedactionKind =
  | 'participant-name'
  | 'email'
  | 'phone'
  | 'identifier-number'
  | 'date'
  /** A person who is no participant, found by a cue word or by the recogniser. */
  | 'person-name'
  | 'address'
  | 'postcode'
  | 'facility'
  | 'url'
  | 'ip-address'
  | 'age';

export const redactionLabels: Readonly<Record<RedactionKind, string>> = {
  'participant-name': 'PERSON',
  email: 'EMAIL',
  phone: 'PHONE',
  'identifier-number': 'ID',
  date: 'DATE',
  // Participants and other people share one label, so the model reads every person alike; their
  // numbers come from one counter, so two people never share a placeholder.
  'person-name': 'PERSON',
  address: 'ADDRESS',
  postcode: 'POSTCODE',
  facility: 'FACILITY',
  url: 'URL',
  'ip-address': 'IP',
  age: 'AGE',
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

/** A person the engine replaced who is no participant, so the surface can offer to register them. */
export interface UnregisteredPerson {
  original: string;
  placeholder: string;
  /** What told the engine this is a person: a cue word before the name, or the recogniser. */
  foundBy: 'cue' | 'recogniser';
}

/** A span of one text that a person finder took for a name, in that text's offsets. */
export interface PersonSpan {
  start: number;
  end: number;
}

/**
 * Finds person names in a text synchronously once it is ready; before that it finds nothing, and
 * the cue words alone stand for it.
 */
export interface PersonRecogniser {
  /** Null while the recogniser is not loaded. */
  find(text: string): readonly PersonSpan[] | null;
  isLoaded(): boolean;
}

export interface DeidentifyOptions {
  participants: readonly RedactionParticipant[];
  redactNicknames: boolean;
  /** Names of people who are no participant, beyond what the cue words find. */
  recogniser?: PersonRecogniser | null;
  /**
   * What was found in each text, kept across requests so an unchanged turn is read once; absent,
   * a memo shared by all callers; null, none (every text read afresh).
   */
  memo?: DetectionMemo | null;
  /**
   * Finds the clinician chose to send as written, per message (its position in the list; 0 for a
   * single text), in any letter case. A participant's name is never kept: only what the patterns,
   * cue words or recogniser found.
   */
  keepInClear?: ReadonlyMap<number, readonly string[]> | null;
}

/** Opaque to callers: made by `createDetectionMemo`. */
export interface DetectionMemo {
  readonly limit: number;
}

export function placeholderFor(kind: RedactionKind, n: number): string {
  return `[${redactionLabels[kind]}_${n}]`;
}

/** A message of the outgoing list: only `content` is rewritten. */
export interface RedactableMessage {
  content: string;
}

export interface DeidentifiedText {
  text: string;
  redactions: RedactionEntry[];
  unregisteredPeople: UnregisteredPerson[];
}

export interface DeidentifiedMessages<M extends RedactableMessage> {
  messages: M[];
  redactions: RedactionEntry[];
  unregisteredPeople: UnregisteredPerson[];
}
