// The personas of one page as a view model: the stored user personas, the active id, and the
// operations that change them. It owns both persona keys; the composer and the settings studio
// read it through `getSnapshot` and `subscribe` and change it only through its operations.
import type { ModelId } from '../../model/catalogue-ids.ts';
import type { Persona, PersonaActivation } from '../../model/persona.ts';
import { readActivePersonaId, storageKeys, writeActivePersonaId, type PreferenceStore } from '../../frame/preferences.ts';
import { builtInPersona, defaultPersonaId } from './built-ins.ts';
import { listPersonas, personaForModel, resolveActivePersona } from './list.ts';
import { newPersona, type NewPersonaFields, type PersonaIdSource } from './new-persona.ts';
import {
  emptyStoredPersonas,
  readStoredPersonas,
  storedPersonasText,
  unreadableCount,
  type StoredPersonas,
} from './stored.ts';
import { invalidPersonaMessage, validatePersona } from './validate.ts';

/** The page facilities the store needs: the activation event and other windows' changes. */
export interface PersonaSignals {
  /** Tells the page that a persona was activated ("halvera:persona-activated"). */
  announce(activation: PersonaActivation): void;
  /** Calls back when another window changes either persona key; returns its own dispose. */
  watchOtherWindows(onChange: () => void): () => void;
}

export interface PersonaSnapshot {
  /** The stored user personas, in stored order. */
  personas: readonly Persona[];
  archived: readonly Persona[];
  /** What is offered: `listPersonas`. */
  listed: readonly Persona[];
  /** The stored active id; `active` is what it resolves to. */
  activeId: string;
  active: Persona;
  /** Stored entries that could not be read; they are kept in storage as they were. */
  unreadableCount: number;
  /** The personas key could not be read at all: changes in this run are kept in memory only. */
  storageUnreadable: boolean;
}

export type SaveResult = { ok: true; persona: Persona } | { ok: false; error: string };

export interface PersonaStore {
  getSnapshot(): PersonaSnapshot;
  /** Returns its own dispose. */
  subscribe(listener: () => void): () => void;
  /** Makes, stores and returns a fresh user persona. */
  createPersona(fields?: NewPersonaFields): Persona;
  savePersona(value: unknown): SaveResult;
  archivePersona(id: string): void;
  restorePersona(id: string): void;
  activatePersona(persona: Persona): void;
  /** The composer's choice of a persona: activates it and gives the conversation's new model. */
  choosePersona(persona: Persona): ModelId;
  /**
   * A conversation's model was set without a persona: activates the model's persona unless the
   * active one already runs on it, and returns the persona active afterwards.
   */
  modelChosen(modelId: string): Persona;
  /** The persona whose preamble goes with a reply on that model. */
  personaForReply(modelId: string): Persona;
  dispose(): void;
}

export interface PersonaStoreOptions {
  storage: PreferenceStore;
  ids: PersonaIdSource;
  signals: PersonaSignals;
}

function activationOf(persona: Persona): PersonaActivation {
  const activation: PersonaActivation = { personaId: persona.id, modelId: persona.runtime.modelId };
  if (persona.runtime.localModel) activation.localModel = { ...persona.runtime.localModel };
  return activation;
}

/** The persona the active one reverts to when it is archived: its built-in, or the default. */
function baseOf(persona: Persona): Persona {
  return builtInPersona(persona.basePersonaId) ?? builtInPersona(defaultPersonaId)!;
}

export function personaForReplyIn(snapshot: Pick<PersonaSnapshot, 'active' | 'listed'>, modelId: string): Persona {
  return snapshot.active.runtime.modelId === modelId ? snapshot.active : personaForModel(modelId, snapshot.listed);
}

export function createPersonaStore(options: PersonaStoreOptions): PersonaStore {
  const { storage, ids, signals } = options;
  let stored: StoredPersonas = emptyStoredPersonas;
  // A key that could not be read is left as it is for as long as it stays unreadable.
  let writable = true;
  let activeId = defaultPersonaId;
  const listeners = new Set<() => void>();

  function load() {
    const read = readStoredPersonas(storage.read(storageKeys.personas));
    if (read.kind === 'read') {
      stored = read.stored;
      writable = true;
    } else {
      // Without a readable key, the state is whatever this run last saved.
      writable = false;
    }
    activeId = readActivePersonaId(storage);
  }

  function compute(): PersonaSnapshot {
    const listed = listPersonas(stored);
    return Object.freeze({
      personas: stored.personas,
      archived: stored.archived,
      listed,
      activeId,
      active: resolveActivePersona(activeId, listed),
      unreadableCount: unreadableCount(stored),
      storageUnreadable: !writable,
    });
  }

  load();
  let snapshot = compute();

  function changed() {
    snapshot = compute();
    for (const listener of [...listeners]) listener();
  }

  function write(next: Pick<StoredPersonas, 'personas' | 'archived'>) {
    stored = { ...stored, personas: next.personas, archived: next.archived };
    if (writable) storage.write(storageKeys.personas, storedPersonasText(stored));
  }

  function activatePersona(persona: Persona) {
    activeId = persona.id;
    writeActivePersonaId(storage, persona.id);
    changed();
    signals.announce(activationOf(persona));
  }

  function savePersona(value: unknown): SaveResult {
    const persona = validatePersona(value);
    if (!persona) return { ok: false, error: invalidPersonaMessage };
    const index = stored.personas.findIndex((p) => p.id === persona.id);
    const personas = index === -1 ? [...stored.personas, persona] : stored.personas.map((p, i) => (i === index ? persona : p));
    write({ personas, archived: stored.archived });
    if (snapshot.active.id === persona.id || activeId === persona.id) activatePersona(persona);
    else changed();
    return { ok: true, persona };
  }

  const disposeWatch = signals.watchOtherWindows(() => {
    load();
    changed();
  });

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    createPersona(fields = {}) {
      const result = savePersona(newPersona(fields, ids));
      // A fresh persona from the defaults always validates.
      if (!result.ok) throw new Error(result.error);
      return result.persona;
    },
    savePersona,
    archivePersona(id) {
      const persona = stored.personas.find((p) => p.id === id);
      if (!persona) return;
      const wasActive = snapshot.active.id === id;
      write({
        personas: stored.personas.filter((p) => p.id !== id),
        archived: [persona, ...stored.archived.filter((p) => p.id !== id)],
      });
      if (wasActive) activatePersona(baseOf(persona));
      else changed();
    },
    restorePersona(id) {
      const persona = stored.archived.find((p) => p.id === id);
      if (!persona) return;
      write({ personas: [...stored.personas, persona], archived: stored.archived.filter((p) => p.id !== id) });
      changed();
    },
    activatePersona,
    choosePersona(persona) {
      activatePersona(persona);
      return persona.runtime.modelId;
    },
    modelChosen(modelId) {
      if (snapshot.active.runtime.modelId === modelId) return snapshot.active;
      const persona = personaForModel(modelId, snapshot.listed);
      activatePersona(persona);
      return persona;
    },
    personaForReply: (modelId) => personaForReplyIn(snapshot, modelId),
    dispose() {
      disposeWatch();
      listeners.clear();
    },
  };
}
