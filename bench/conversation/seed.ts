// Seeding the stored workspace straight into the page's IndexedDB, as a developer's database
// tools would: the snapshot record the client loads at its next start. Written once the page's
// board has loaded (so the database exists at the client's own version) and has been quiet for a
// second (so no save of the old board is pending to overwrite it).
import type { SeedItem, SeedWorkspace } from './replies.ts';

export const DATABASE = 'pocketparley-clinical-development';
export const LOAD_ATTEMPTS_KEY = 'pocketparley:snapshot-load-attempts';

export interface SeedPayload {
  workspaces: SeedWorkspace[];
  items: SeedItem[];
  activeWorkspaceId: string;
}

/** The board every start has besides the seeded conversations; the sample ones come back by themselves. */
export function seedPayload(workspaces: SeedWorkspace[], items: SeedItem[], activeWorkspaceId: string): SeedPayload {
  return {
    workspaces: [{ id: 'ws-default', name: 'Halvera One', color: '#6366f1', kind: 'board' }, ...workspaces],
    items,
    activeWorkspaceId,
  };
}

/**
 * An async function body with `payload` in scope: waits for the loaded board, writes the snapshot
 * with a version above the stored one, and clears the load-attempt counter so that the seeding
 * start is not taken for a crash. Returns the number of items written.
 */
export const SEED_BODY = `
  for (let i = 0; i < 600 && !document.querySelector('.board-root[data-board="ready"]'); i += 1) await new Promise((r) => setTimeout(r, 25));
  await new Promise((r) => setTimeout(r, 1000));
  const db = await new Promise((resolve, reject) => {
    const open = indexedDB.open(${JSON.stringify(DATABASE)});
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
  const store = (mode) => db.transaction('snapshots', mode).objectStore('snapshots');
  const live = await new Promise((resolve, reject) => {
    const request = store('readonly').get('active-board');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const version = (live && typeof live.version === 'number' ? live.version : 0) + 1;
  await new Promise((resolve, reject) => {
    const tx = db.transaction('snapshots', 'readwrite');
    tx.objectStore('snapshots').put({ items: payload.items, workspaces: payload.workspaces, activeWorkspaceId: payload.activeWorkspaceId, groupingMode: 'status', version }, 'active-board');
    tx.oncomplete = resolve;
    tx.onerror = () => reject(tx.error);
  });
  db.close();
  localStorage.removeItem(${JSON.stringify(LOAD_ATTEMPTS_KEY)});
  return payload.items.length;`;

/** The same seeding as a page script with its payload written in, for a program that runs one file. */
export function seedScript(payload: SeedPayload): string {
  return `const payload = ${JSON.stringify(payload)};\n${SEED_BODY}`;
}
