// The edition's policy records. This build is the doctor ("rovora") edition: its profile is
// installed once at the root as the capability profile and never changes during a run. The two
// consumer profiles are carried only as the model lists of the starter and developer experiences.
import type { ModelId } from '../model/catalogue-ids.ts';
import type { ConnectionId } from '../model/catalogue-ids.ts';

export type Edition = 'rovora' | 'consumer';

export type ExperienceMode = 'starter' | 'developer' | 'rovora';

export type StorePolicy = 'indexeddb-development' | 'memory-incognito';

export type CredentialCustody = 'server-env' | 'caller-supplied';

export interface InferencePolicy {
  offeredModels: readonly ModelId[];
  allowedUpstreams: readonly ConnectionId[];
  caller: 'proxy';
  credentialSource: CredentialCustody;
  pinnedModelIds: readonly ModelId[];
  fallbacksAllowed: boolean;
}

export interface ClinicalPolicy {
  apparatus: { kind: 'clinical' | 'none'; systemPrompt: string | null };
  audit: 'required' | 'none';
  contextTokenBudget: number;
  realPatientData: boolean;
  aiDisclosure: { atStart: boolean; markGeneratedOutput: boolean };
}

export type RedactionPolicy =
  | { required: true; redactNicknames: boolean }
  | { required: false; waivedBecause: string };

export interface EditionProfile {
  edition: Edition;
  inference: InferencePolicy;
  clinical: ClinicalPolicy;
  store: StorePolicy;
  redaction: RedactionPolicy;
}

export const clinicalSystemPrompt = [
  'You are a clinical assistant supporting a qualified clinician.',
  'Be concise and specific. Prefer structured answers — short headings, lists, tables — over prose.',
  'State uncertainty plainly, and say when a question needs information you have not been given.',
  'You do not diagnose and you do not prescribe. Offer considerations, differentials to rule out,',
  'and drafting help; the clinician decides. Flag anything time-critical explicitly.',
  'Never invent citations, doses, or guideline numbers. If you are not certain of a figure, say so.',
].join(' ');

export const starterWaiver =
  'No participant registry or clinical apparatus for deidentifyAll to substitute names from (§2) — there is no patient, clinician or caregiver identity in this edition for a redaction pass to protect.';

export const developerWaiver =
  'No participant registry or clinical apparatus for deidentifyAll to substitute names from (§2) — there is no patient, clinician or caregiver identity in this artifact for a redaction pass to protect.';

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object') {
    for (const inner of Object.values(value)) deepFreeze(inner);
    Object.freeze(value);
  }
  return value;
}

const doctorModels: readonly ModelId[] = ['seek_eu_lite', 'gemini_eu', 'seek_eu', 'claude_eu'];
const starterModels: readonly ModelId[] = [...doctorModels, 'openai_chat'];
const starterUpstreams: readonly ConnectionId[] = ['openai', 'openrouter', 'deepseek', 'eden'];

const disclosure = { atStart: true, markGeneratedOutput: true };

export const rovoraProfile: EditionProfile = deepFreeze({
  edition: 'rovora',
  inference: {
    offeredModels: doctorModels,
    allowedUpstreams: ['eden'],
    caller: 'proxy',
    credentialSource: 'server-env',
    pinnedModelIds: [],
    fallbacksAllowed: false,
  },
  clinical: {
    apparatus: { kind: 'clinical', systemPrompt: clinicalSystemPrompt },
    audit: 'required',
    contextTokenBudget: 24000,
    realPatientData: false,
    aiDisclosure: { ...disclosure },
  },
  store: 'indexeddb-development',
  redaction: { required: true, redactNicknames: true },
} satisfies EditionProfile);

/** The consumer edition's two profiles differ only in their lists, their store and their waiver. */
function consumerProfile(lists: {
  offeredModels: readonly ModelId[];
  allowedUpstreams: readonly ConnectionId[];
  store: StorePolicy;
  waivedBecause: string;
}): EditionProfile {
  return deepFreeze({
    edition: 'consumer',
    inference: {
      offeredModels: lists.offeredModels,
      allowedUpstreams: lists.allowedUpstreams,
      caller: 'proxy',
      credentialSource: 'caller-supplied',
      pinnedModelIds: [],
      fallbacksAllowed: true,
    },
    clinical: {
      apparatus: { kind: 'none', systemPrompt: null },
      audit: 'none',
      contextTokenBudget: 24000,
      realPatientData: false,
      aiDisclosure: { ...disclosure },
    },
    store: lists.store,
    redaction: { required: false, waivedBecause: lists.waivedBecause },
  });
}

export const starterProfile: EditionProfile = consumerProfile({
  offeredModels: starterModels,
  allowedUpstreams: starterUpstreams,
  store: 'memory-incognito',
  waivedBecause: starterWaiver,
});

export const developerProfile: EditionProfile = consumerProfile({
  offeredModels: [...starterModels, 'local_chat'],
  allowedUpstreams: [...starterUpstreams, 'mlx-native', 'ollama', 'lmstudio'],
  store: 'indexeddb-development',
  waivedBecause: developerWaiver,
});

/** The profile this build installs at the root. */
export const buildProfile: EditionProfile = rovoraProfile;

export const capabilityAccessorName = 'useCapabilityProfile';

/**
 * The capability profile as the root installed it. Code that runs outside the root has no profile,
 * and handing it a default would let it act on the wrong policy, so it fails loudly instead.
 */
export function requireCapabilityProfile(
  installed: EditionProfile | null | undefined,
  accessor: string = capabilityAccessorName,
): EditionProfile {
  if (!installed) {
    throw new Error(
      `${accessor} was called outside the capability profile: the profile provider belongs above the application in the entry module.`,
    );
  }
  return installed;
}

export function storePolicyOf(profile: EditionProfile): StorePolicy {
  return profile.store;
}

/** The model and connection lists an experience asks for, before the edition narrows them. */
export function experienceProfileFor(mode: ExperienceMode | null): EditionProfile {
  if (mode === 'rovora') return rovoraProfile;
  if (mode === 'developer') return developerProfile;
  return starterProfile;
}

/** Nicknames are replaced only when redaction is required and asks for them. */
export function redactsNicknames(profile: EditionProfile): boolean {
  return profile.redaction.required && profile.redaction.redactNicknames;
}

/** The profile prompt assembly works with: the doctor experience always redacts, nicknames too. */
export function promptProfileFor(profile: EditionProfile, activeMode: ExperienceMode | null): EditionProfile {
  if (activeMode !== 'rovora') return profile;
  return Object.freeze({ ...profile, redaction: Object.freeze({ required: true, redactNicknames: true }) });
}

/** What one request may spend on the conversation after the persona preamble, never below 1. */
export function promptTokenBudget(profile: EditionProfile, preambleTokens: number): number {
  return Math.max(1, profile.clinical.contextTokenBudget - preambleTokens);
}

/** Whether the user may hold provider keys (and so enter one in Settings). */
export function acceptsCallerKeys(profile: EditionProfile): boolean {
  return profile.inference.credentialSource === 'caller-supplied';
}
