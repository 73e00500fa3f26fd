// A user persona as it comes back from storage or from the studio, checked field by field. Only
// a value that cannot be a persona at all is refused; any other field that is wrong takes its
// default, and text is cut to its limit.
import { isCatalogueModel } from '../../connections/catalogue.ts';
import type { Persona, PersonaLocalModel, PersonaRuntime, SkillRef } from '../../model/persona.ts';
import {
  personaLocalConnections,
  responseStyles,
  silhouettes,
  temperaments,
  thinkingLevels,
} from '../../model/persona.ts';
import { skillsCatalogue } from '../prompt/persona-preamble.ts';
import { isBuiltInId } from './built-ins.ts';
import { newPersona, personaDefaults } from './new-persona.ts';

/** In characters (code points), never splitting one. */
export const personaLimits = Object.freeze({
  name: 64,
  role: 96,
  summary: 280,
  instructions: 6000,
  opening: 280,
  localModel: 512,
});

export const invalidPersonaMessage = 'This persona is not valid.';

type Loose = Record<string, unknown>;

const isRecord = (value: unknown): value is Loose => typeof value === 'object' && value !== null && !Array.isArray(value);

function oneOf<T extends string>(value: unknown, values: readonly T[], fallback: T): T {
  return (values as readonly unknown[]).includes(value) ? (value as T) : fallback;
}

const text = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);

export function cut(value: string, limit: number): string {
  // Most text is far below its limit; only a long one pays for splitting into code points.
  if (value.length <= limit) return value;
  const points = Array.from(value);
  return points.length <= limit ? value : points.slice(0, limit).join('');
}

function localModelOf(value: unknown): PersonaLocalModel | undefined {
  if (!isRecord(value)) return undefined;
  if (!(personaLocalConnections as readonly unknown[]).includes(value.connection)) return undefined;
  if (typeof value.model !== 'string' || value.model.trim() === '') return undefined;
  return { connection: value.connection as PersonaLocalModel['connection'], model: cut(value.model.trim(), personaLimits.localModel) };
}

function skillsOf(value: unknown): SkillRef[] {
  if (!Array.isArray(value)) return [];
  const kept: SkillRef[] = [];
  for (const entry of value) {
    if (!isRecord(entry) || entry.enabled !== true) continue;
    const skill = skillsCatalogue.find((s) => s.id === entry.id && s.revision === entry.revision);
    if (skill && !kept.some((k) => k.id === skill.id)) kept.push({ id: skill.id, revision: skill.revision, enabled: true });
  }
  return kept;
}

/** The persona the value describes, or null when it cannot be one. */
export function validatePersona(value: unknown): Persona | null {
  if (!isRecord(value)) return null;
  if (value.schemaVersion !== 1 || value.source !== 'user') return null;
  if (typeof value.id !== 'string' || typeof value.name !== 'string') return null;
  const runtimeIn = value.runtime;
  if (!isRecord(runtimeIn) || runtimeIn.kind !== 'chat' || !isCatalogueModel(runtimeIn.modelId)) return null;

  const runtime: PersonaRuntime = {
    kind: 'chat',
    modelId: runtimeIn.modelId,
    thinkingLevel: oneOf(runtimeIn.thinkingLevel, thinkingLevels, 'balanced'),
  };
  const localModel = runtime.modelId === 'local_chat' ? localModelOf(runtimeIn.localModel) : undefined;
  if (localModel) runtime.localModel = localModel;

  const appearance = isRecord(value.appearance) ? value.appearance : {};
  const voice = isRecord(value.voice) ? value.voice : {};
  const loadout = isRecord(value.loadout) ? value.loadout : {};
  const context = isRecord(value.context) ? value.context : {};
  const defaults = personaDefaults;

  return newPersona({
    id: value.id,
    ...(isBuiltInId(value.basePersonaId) ? { basePersonaId: value.basePersonaId as string } : {}),
    name: cut(value.name, personaLimits.name),
    role: cut(text(value.role, defaults.role), personaLimits.role),
    summary: cut(text(value.summary, defaults.summary), personaLimits.summary),
    appearance: {
      silhouette: oneOf(appearance.silhouette, silhouettes, defaults.appearance.silhouette),
      accent:
        typeof appearance.accent === 'string' && /^#[0-9a-f]{6}$/i.test(appearance.accent)
          ? appearance.accent
          : defaults.appearance.accent,
      temperament: oneOf(appearance.temperament, temperaments, defaults.appearance.temperament),
    },
    voice: {
      systemPrompt: cut(text(voice.systemPrompt, defaults.voice.systemPrompt), personaLimits.instructions),
      opening: cut(text(voice.opening, defaults.voice.opening), personaLimits.opening),
      responseStyle: oneOf(voice.responseStyle, responseStyles, defaults.voice.responseStyle),
    },
    runtime,
    loadout: { skills: skillsOf(loadout.skills) },
    context: {
      projectInstructions: context.projectInstructions === 'exclude' ? 'exclude' : 'include',
      conversationMemory: context.conversationMemory === 'fresh' ? 'fresh' : 'thread',
    },
  });
}
