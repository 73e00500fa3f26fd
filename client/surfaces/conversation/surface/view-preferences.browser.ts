// The conversation's typography preference, read from local storage. A change made in this page is
// announced to its own views at once (the storage event reaches only other windows), and a change
// made in another window arrives through that event.
import { pageStore } from '../../../frame/local-storage.browser.ts';
import { readJson, storageKeys } from '../../../frame/preferences.ts';
import { readConversationView, type ConversationViewPreferences } from '../model/view-preferences.ts';

let cached: { raw: string | null; value: ConversationViewPreferences } | null = null;
const samePage = new Set<() => void>();

export function readStoredConversationView(): ConversationViewPreferences {
  const raw = pageStore.read(storageKeys.conversationView);
  if (cached && cached.raw === raw) return cached.value;
  cached = { raw, value: readConversationView(readJson(pageStore, storageKeys.conversationView)) };
  return cached.value;
}

/** Stores the preferences (read back through the same field rules) and tells every open view. */
export function writeStoredConversationView(next: Partial<ConversationViewPreferences>): ConversationViewPreferences {
  const value = readConversationView({ ...readStoredConversationView(), ...next });
  pageStore.write(storageKeys.conversationView, JSON.stringify(value));
  for (const listener of [...samePage]) listener();
  return readStoredConversationView();
}

export function subscribeConversationView(listener: () => void): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === storageKeys.conversationView) listener();
  };
  samePage.add(listener);
  window.addEventListener('storage', onStorage);
  return () => {
    samePage.delete(listener);
    window.removeEventListener('storage', onStorage);
  };
}
