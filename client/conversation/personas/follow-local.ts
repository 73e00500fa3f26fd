// The connection catalogue follows the active persona: when that persona runs on a local model of
// its own, the catalogue selects it as the local fallback. Told on every change of either side,
// since the catalogue can act only once a probe has listed the model.
import type { PersonaLocalModel } from '../../model/persona.ts';
import type { PersonaStore } from './store.ts';

export interface LocalFollower {
  followPersonaModel(local: PersonaLocalModel | null): void;
  subscribe(listener: () => void): () => void;
}

/** Returns the dispose of both subscriptions. */
export function followActivePersona(personas: Pick<PersonaStore, 'getSnapshot' | 'subscribe'>, catalogue: LocalFollower): () => void {
  const tell = () => {
    const { runtime } = personas.getSnapshot().active;
    catalogue.followPersonaModel(runtime.modelId === 'local_chat' ? (runtime.localModel ?? null) : null);
  };
  const stopPersonas = personas.subscribe(tell);
  const stopCatalogue = catalogue.subscribe(tell);
  tell();
  return () => {
    stopPersonas();
    stopCatalogue();
  };
}
