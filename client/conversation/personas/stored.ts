// The personas key as text: read into the two lists, and written back whole. Nothing the user
// once stored is lost by reading it: an entry this version cannot read stays in the key as it
// was and is written back with every save, and a key that is not a personas record at all is
// never written over.
import { legacyModelAliases } from '../../connections/catalogue.ts';
import type { Persona } from '../../model/persona.ts';
import type { PersonaLists } from './list.ts';
import { validatePersona } from './validate.ts';

export interface StoredPersonas extends PersonaLists {
  /** Entries of each list that did not validate, as they were stored. */
  unreadable: { personas: readonly unknown[]; archived: readonly unknown[] };
}

export type StoredRead =
  | { kind: 'read'; stored: StoredPersonas }
  /** The key holds text that is not a personas record. */
  | { kind: 'unreadable' };

export const emptyStoredPersonas: StoredPersonas = Object.freeze({
  personas: Object.freeze([]),
  archived: Object.freeze([]),
  unreadable: Object.freeze({ personas: Object.freeze([]), archived: Object.freeze([]) }),
});

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** An entry naming a model of the earlier catalogue is read with the model's current id. */
function withCurrentModelId(entry: unknown): unknown {
  if (!isRecord(entry) || !isRecord(entry.runtime)) return entry;
  const modelId = entry.runtime.modelId;
  if (typeof modelId !== 'string' || !Object.hasOwn(legacyModelAliases, modelId)) return entry;
  return { ...entry, runtime: { ...entry.runtime, modelId: legacyModelAliases[modelId] } };
}

function readList(value: unknown): { valid: Persona[]; unreadable: unknown[] } | null {
  if (value === undefined) return { valid: [], unreadable: [] };
  if (!Array.isArray(value)) return null;
  const valid: Persona[] = [];
  const unreadable: unknown[] = [];
  for (const entry of value) {
    const persona = validatePersona(withCurrentModelId(entry));
    if (persona) valid.push(persona);
    else unreadable.push(entry);
  }
  return { valid, unreadable };
}

/** A missing key reads as empty. */
export function readStoredPersonas(text: string | null): StoredRead {
  if (text === null) return { kind: 'read', stored: emptyStoredPersonas };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { kind: 'unreadable' };
  }
  if (!isRecord(parsed)) return { kind: 'unreadable' };
  const personas = readList(parsed.personas);
  const archived = readList(parsed.archived);
  if (!personas || !archived) return { kind: 'unreadable' };
  return {
    kind: 'read',
    stored: {
      personas: personas.valid,
      archived: archived.valid,
      unreadable: { personas: personas.unreadable, archived: archived.unreadable },
    },
  };
}

export function unreadableCount(stored: StoredPersonas): number {
  return stored.unreadable.personas.length + stored.unreadable.archived.length;
}

/** The key's text: each list's readable personas, then what could not be read, as it was. */
export function storedPersonasText(stored: StoredPersonas): string {
  return JSON.stringify({
    personas: [...stored.personas, ...stored.unreadable.personas],
    archived: [...stored.archived, ...stored.unreadable.archived],
  });
}
