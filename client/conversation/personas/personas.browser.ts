// The page's side of the personas: local storage through the guarded page store, the window
// event that announces an activation, and the storage event through which other windows of the
// client tell of their changes to either persona key.
import { isCatalogueModel } from '../../connections/catalogue.ts';
import { pageStore } from '../../frame/local-storage.browser.ts';
import { storageKeys } from '../../frame/preferences.ts';
import { personaActivatedEvent, type PersonaActivation } from '../../model/persona.ts';
import { createPersonaStore, type PersonaSignals, type PersonaStore } from './store.ts';

export function pagePersonaSignals(target: Window = window): PersonaSignals {
  return {
    announce(activation) {
      target.dispatchEvent(new CustomEvent<PersonaActivation>(personaActivatedEvent, { detail: activation }));
    },
    watchOtherWindows(onChange) {
      const listener = (event: StorageEvent) => {
        // A null key is a cleared storage, which takes both keys with it.
        if (event.key === null || event.key === storageKeys.personas || event.key === storageKeys.activePersona) onChange();
      };
      target.addEventListener('storage', listener);
      return () => target.removeEventListener('storage', listener);
    },
  };
}

/** One per page: the composition root makes it, and tests make their own. */
export function createPagePersonaStore(): PersonaStore {
  return createPersonaStore({
    storage: pageStore,
    ids: { now: () => Date.now(), random: () => Math.random() },
    signals: pagePersonaSignals(),
  });
}

/** Hears "halvera:persona-activated" on this page; returns its own dispose. */
export function onPersonaActivated(listener: (activation: PersonaActivation) => void, target: Window = window): () => void {
  const handler = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail as Partial<PersonaActivation> | null;
    if (detail && typeof detail.personaId === 'string' && isCatalogueModel(detail.modelId)) listener(detail as PersonaActivation);
  };
  target.addEventListener(personaActivatedEvent, handler);
  return () => target.removeEventListener(personaActivatedEvent, handler);
}
