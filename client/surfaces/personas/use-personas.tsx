// The page's personas for a view: the snapshot of the one store the services hold, re-read on
// every change. The composer and the settings studio read them the same way.
import { useSyncExternalStore } from 'react';
import type { PersonaSnapshot } from '../../conversation/personas/store.ts';
import { useServices } from '../services/index.ts';

export function usePersonas(): PersonaSnapshot {
  const { personas } = useServices();
  return useSyncExternalStore(personas.subscribe, personas.getSnapshot, personas.getSnapshot);
}
