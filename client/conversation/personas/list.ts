// Which personas are offered, which one is active, and which one a model calls up. A user copy
// of a built-in takes that built-in's place: the built-in is no longer listed, and wherever the
// built-in would be chosen (as the active id, as a model's persona, as the fallback) its first
// listed copy stands in for it.
import type { Persona } from '../../model/persona.ts';
import { builtInPersona, builtInPersonas, defaultPersona, defaultPersonaId } from './built-ins.ts';

/** The stored user personas, in stored order. */
export interface PersonaLists {
  personas: readonly Persona[];
  archived: readonly Persona[];
}

/** The built-ins no user persona replaces, in built-in order, then the user personas. */
export function listPersonas(state: Pick<PersonaLists, 'personas'>): Persona[] {
  const replaced = new Set(state.personas.map((p) => p.basePersonaId).filter((id) => id !== undefined));
  return [...builtInPersonas.filter((p) => !replaced.has(p.id)), ...state.personas];
}

/** The listed persona that holds a built-in's place: the built-in itself, or its first copy. */
export function personaInPlaceOf(builtInId: string, listed: readonly Persona[]): Persona | null {
  return listed.find((p) => p.id === builtInId) ?? listed.find((p) => p.source === 'user' && p.basePersonaId === builtInId) ?? null;
}

function fallbackPersona(listed: readonly Persona[]): Persona {
  return personaInPlaceOf(defaultPersonaId, listed) ?? defaultPersona;
}

/** The listed persona with the active id, else the one in its built-in's place, else "zevoz". */
export function resolveActivePersona(activeId: string, listed: readonly Persona[]): Persona {
  const exact = listed.find((p) => p.id === activeId);
  if (exact) return exact;
  const inPlace = builtInPersona(activeId) ? personaInPlaceOf(activeId, listed) : null;
  return inPlace ?? fallbackPersona(listed);
}

/**
 * The first built-in (or the copy in its place) whose model is the id, else "zevoz". Without a
 * list, only the built-ins themselves are asked.
 */
export function personaForModel(modelId: string, listed: readonly Persona[] = builtInPersonas): Persona {
  for (const builtIn of builtInPersonas) {
    const candidate = personaInPlaceOf(builtIn.id, listed);
    if (candidate?.runtime.modelId === modelId) return candidate;
  }
  return fallbackPersona(listed);
}
