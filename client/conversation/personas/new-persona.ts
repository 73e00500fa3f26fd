// A fresh user persona: every field the caller leaves out takes the studio's starting value.
import type {
  Persona,
  PersonaAppearance,
  PersonaContext,
  PersonaRuntime,
  PersonaVoice,
  SkillRef,
} from '../../model/persona.ts';
import { base36Time } from '../../model/ids.ts';

/** Time and randomness for persona ids, passed in so that tests own them. */
export interface PersonaIdSource {
  now(): number;
  /** In [0, 1), like Math.random. */
  random(): number;
}

/** "persona-" + base-36 creation time + "-" + five random base-36 characters. */
export function personaId(ids: PersonaIdSource): string {
  let suffix = '';
  for (let i = 0; i < 5; i += 1) suffix += Math.min(35, Math.floor(ids.random() * 36)).toString(36);
  return `persona-${base36Time(ids.now())}-${suffix}`;
}

export interface NewPersonaFields {
  id?: string;
  basePersonaId?: string;
  name?: string;
  role?: string;
  summary?: string;
  appearance?: Partial<PersonaAppearance>;
  voice?: Partial<PersonaVoice>;
  runtime?: Partial<PersonaRuntime>;
  loadout?: { skills?: readonly SkillRef[] };
  context?: Partial<PersonaContext>;
}

export const personaDefaults = Object.freeze({
  name: 'New persona',
  role: 'Personal collaborator',
  summary: 'A new companion, ready to become your own.',
  appearance: Object.freeze({ silhouette: 'bloom', accent: '#7f3843', temperament: 'warm' } satisfies PersonaAppearance),
  voice: Object.freeze({
    systemPrompt: 'Be thoughtful, clear, and genuinely useful.',
    opening: 'What shall we work on?',
    responseStyle: 'balanced',
  } satisfies PersonaVoice),
  runtime: Object.freeze({ kind: 'chat', modelId: 'gemini_eu', thinkingLevel: 'balanced' } satisfies PersonaRuntime),
  context: Object.freeze({ projectInstructions: 'include', conversationMemory: 'thread', workingFolder: 'current' } satisfies PersonaContext),
});

/** A user persona; without an id in `fields`, `ids` makes a fresh one. */
export function newPersona(fields: NewPersonaFields = {}, ids?: PersonaIdSource): Persona {
  const id = fields.id ?? (ids ? personaId(ids) : null);
  if (id === null) throw new Error('newPersona needs an id or an id source to make one');
  const runtime: PersonaRuntime = { ...personaDefaults.runtime, ...fields.runtime, kind: 'chat' };
  if (runtime.modelId !== 'local_chat' || runtime.localModel === undefined) delete runtime.localModel;
  const persona: Persona = {
    schemaVersion: 1,
    id,
    source: 'user',
    name: fields.name ?? personaDefaults.name,
    role: fields.role ?? personaDefaults.role,
    summary: fields.summary ?? personaDefaults.summary,
    appearance: { ...personaDefaults.appearance, ...fields.appearance },
    voice: { ...personaDefaults.voice, ...fields.voice },
    runtime,
    loadout: { skills: [...(fields.loadout?.skills ?? [])] },
    context: { ...personaDefaults.context, ...fields.context, workingFolder: 'current' },
  };
  if (fields.basePersonaId !== undefined) persona.basePersonaId = fields.basePersonaId;
  return persona;
}

/** A user copy of any persona, with a fresh id: what the studio saves on a built-in's first change. */
export function copyOfPersona(original: Persona, ids: PersonaIdSource): Persona {
  const { id: _id, source: _source, basePersonaId: _base, ...fields } = original;
  return newPersona(
    {
      ...fields,
      basePersonaId: original.source === 'built-in' ? original.id : original.basePersonaId,
      loadout: { skills: original.loadout.skills.map((s) => ({ ...s })) },
    },
    ids,
  );
}
