// The experience state for every surface, installed once at boot under the capability profile.
import { createContext, useContext, useEffect, useState, useSyncExternalStore, type ReactNode } from 'react';
import type { Edition } from './edition.ts';
import { createExperienceStore, type ExperienceState, type ExperienceStore } from './experience.ts';
import type { HostAdapter } from './host.ts';
import { desktopHostAdapter } from './desktop-host.browser.ts';
import { pageStore } from './local-storage.browser.ts';
import type { PreferenceStore } from './preferences.ts';

const ExperienceContext = createContext<ExperienceStore | null>(null);

export function ExperienceProvider(props: {
  edition: Edition;
  host?: HostAdapter;
  store?: PreferenceStore;
  children?: ReactNode;
}) {
  const { edition, host = desktopHostAdapter, store = pageStore } = props;
  const [experience, setExperience] = useState(() => ({ edition, host, store, value: createExperienceStore({ edition, host, store }) }));
  // The inputs are fixed for a build; should a caller change them anyway, start over with them.
  if (experience.edition !== edition || experience.host !== host || experience.store !== store) {
    setExperience({ edition, host, store, value: createExperienceStore({ edition, host, store }) });
  }
  useEffect(() => experience.value.start(), [experience]);
  return <ExperienceContext.Provider value={experience.value}>{props.children}</ExperienceContext.Provider>;
}

export function useExperience(): ExperienceState {
  const store = useContext(ExperienceContext);
  if (!store) {
    throw new Error('useExperience was called outside the experience provider: the provider belongs above the router.');
  }
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
