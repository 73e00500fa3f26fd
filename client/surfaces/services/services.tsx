// The page's services, built once by the composition root and handed down by context, so that a
// view never reaches for a module-level instance and a test or a second window gets its own.
import { createContext, useContext, type ReactNode } from 'react';
import type { ConnectionCatalogue } from '../../connections/probe/connection-catalogue.ts';
import type { PersonaStore } from '../../conversation/personas/store.ts';
import type { LoadablePersonRecogniser } from '../../privacy/deidentify/recogniser.ts';
import type { ChatStreamClient } from '../../conversation/stream/stream.ts';
import type { EditionProfile } from '../../frame/edition.ts';
import type { HostAdapter } from '../../frame/host.ts';
import type { PageStore } from '../../store/page-store.browser.ts';

export interface Services {
  readonly profile: EditionProfile;
  readonly host: HostAdapter;
  readonly store: PageStore;
  readonly chat: ChatStreamClient;
  readonly connections: ConnectionCatalogue;
  /** The page's personas: the composer and the settings studio share this one. */
  readonly personas: PersonaStore;
  /** Finds names no participant record holds; loaded after the first paint. */
  readonly recogniser: LoadablePersonRecogniser;
}

const ServicesContext = createContext<Services | null>(null);

export function ServicesProvider(props: { services: Services; children?: ReactNode }) {
  return <ServicesContext.Provider value={props.services}>{props.children}</ServicesContext.Provider>;
}

export function useServices(): Services {
  const services = useContext(ServicesContext);
  if (services === null) throw new Error('useServices() was called outside the ServicesProvider that boot installs');
  return services;
}
