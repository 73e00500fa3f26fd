// The page's local storage behind the guard. Every part of the client that keeps a preference
// goes through this store; none touches `localStorage` directly.
import { guardedStore, type PreferenceStore } from './preferences.ts';

export const pageStore: PreferenceStore = guardedStore(() =>
  typeof window === 'undefined' ? null : window.localStorage,
);
