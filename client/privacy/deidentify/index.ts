// The de-identification engine: what the rest of the client uses of it.
export type {
  DeidentifiedMessages, DeidentifiedText, DeidentifyOptions, DetectionMemo, PersonRecogniser, PersonSpan, RedactableMessage,
  RedactionEntry, RedactionKind, RedactionParticipant, UnregisteredPerson,
} from './types.ts';
export { placeholderFor, redactionLabels } from './types.ts';
export { deidentifyAll, deidentifyForProfile, deidentifyText, type DeidentifyTools } from './engine.ts';
export { reidentifyText } from './reidentify.ts';
export { emailMatches } from './contact.ts';
export { nameIsOrdinaryWord } from './names.ts';
export { createDetectionMemo } from './memo.ts';
export { identifierPatterns } from './patterns.ts';
export { createPersonRecogniser, type LoadablePersonRecogniser, type RecogniserOptions } from './recogniser.ts';
