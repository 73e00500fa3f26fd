// One page store for the store suites and benchmarks, loaded into a page as a module: a page life
// is one store, as boot makes one.
import { createPageStore } from '../../client/store/page-store.browser.ts';

export const {
  persistent,
  storeFor,
  openWorkspaceSnapshot,
  persistWorkspaceSnapshot,
  watchWorkspaceSnapshot,
  cachedWorkspaceSnapshot,
  readSaveStatus,
  readSaveStatusFor,
  subscribeSaveStatus,
  appendItemToSnapshot,
  quarantineSnapshot,
  clearLoadAttempts,
  temporarySession,
  clearTemporaryConversation,
  restoreQuarantinedSnapshot,
  installConsoleRecovery,
  connectAutosave,
  saveStatusSource,
} = createPageStore();
