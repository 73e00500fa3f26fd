// The connection catalogue follows the active experience (its offered lists and its probe header
// depend on it), and views read it narrowly.
import { useEffect, useSyncExternalStore } from 'react';
import type { ConnectionCatalogueState } from '../../connections/probe/connection-catalogue.ts';
import { useExperience } from '../../frame/experience-provider.tsx';
import { useServices } from './services.tsx';

/** Mounted once under the experience provider: hands each experience change to the catalogue. */
export function ConnectionCatalogueFollower() {
  const { connections } = useServices();
  const { activeMode } = useExperience();
  useEffect(() => connections.setExperience(activeMode), [connections, activeMode]);
  return null;
}

export function useConnectionCatalogue(): ConnectionCatalogueState {
  const { connections } = useServices();
  return useSyncExternalStore(connections.subscribe, connections.getSnapshot, connections.getSnapshot);
}
