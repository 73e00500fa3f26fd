// The conversation's typography preference, read from local storage and followed when another
// window changes it.
import { pageStore } from '../../../frame/local-storage.browser.ts';
import { readJson, storageKeys } from '../../../frame/preferences.ts';
import { readConversationView, type ConversationViewPreferences } from '../model/view-preferences.ts';

let cached: { raw: string | null; value: ConversationViewPreferences } | null = null;

export function readStoredConversationView(): ConversationViewPreferences {
  const raw = pageStore.read(storageKeys.conversationView);
  if (cached && cached.raw === raw) return cached.value;
  cached = { raw, value: readConversationView(readJson(pageStore, storageKeys.conversationView)) };
  return cached.value;
}

export function subscribeConversationView(listener: () => void): () => void {
  const onStorage = (event: StorageEvent) => {
    if (event.key === null || event.key === storageKeys.conversationView) listener();
  };
  window.addEventListener('storage', onStorage);
  return () => window.removeEventListener('storage', onStorage);
}
