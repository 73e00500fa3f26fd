// Mounts the store's pieces into a page for the store suites: the main window's board over the
// page's store with its autosave, the storage banner, the crash boundary, the temporary session.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { useEffect, useSyncExternalStore, type ReactNode } from 'react';
import { createBoardStore, type BoardStore } from '../../client/boards/board-store.ts';
import { startWorkspaceState } from '../../client/boards/startup.ts';
import type { VerevuruzItem } from '../../client/model/workspace.ts';
import { pageStore } from '../../client/frame/local-storage.browser.ts';
import { CrashBoundary } from '../../client/app/crash-boundary.tsx';
import {
  clearLoadAttempts,
  clearTemporaryConversation,
  connectAutosave,
  installConsoleRecovery,
  openWorkspaceSnapshot,
  quarantineSnapshot,
  readSaveStatus,
  saveStatusSource,
  temporarySession,
} from '../../tests/support/page-store.ts';
import { StorageBanner } from '../../client/surfaces/storage-banner/storage-banner.tsx';

function mount(node: ReactNode): void {
  const host = document.createElement('div');
  document.body.append(host);
  flushSync(() => createRoot(host).render(node));
}

let board: BoardStore | null = null;

/** Opens the board as the main window will: the boot load, start-up state, autosave, banner. */
export async function startBoard(policy: string): Promise<void> {
  const snapshot = await openWorkspaceSnapshot(policy);
  board = createBoardStore(startWorkspaceState(snapshot, pageStore, Date.now()), {
    now: () => Date.now(),
    reducedMotion: () => true,
    preferences: pageStore,
  });
  connectAutosave(board, policy);
  installConsoleRecovery();
  mount(<StorageBanner status={saveStatusSource(policy)} />);
}

export function sendQueuedTurn(id: string, text: string): void {
  const item: VerevuruzItem = {
    id,
    turnId: id,
    workspaceId: 'ws-pocketparley',
    type: 'text',
    name: text,
    title: text,
    content: text,
    description: '',
    createdAt: new Date().toISOString(),
    actorId: 'participant-patient-ws-pocketparley',
    authorRole: 'patient',
    sequence: board!.getSnapshot().items.length + 1,
    lifecycle: 'queued',
    blocks: [{ id: `${id}-text-0`, type: 'text', text }],
  };
  board!.setItems([...board!.getSnapshot().items, item]);
}

export function boardItems(): { id: string; lifecycle?: string }[] {
  return board!.getSnapshot().items.map((item) => ({ id: item.id, ...(item.lifecycle ? { lifecycle: item.lifecycle } : {}) }));
}

export const saveStatus = readSaveStatus;

// --- crash boundary --------------------------------------------------------------------------

const crash = { message: null as string | null, mounts: 0, reloads: 0, listeners: new Set<() => void>() };

/** Throws while `crash.message` is set; counts how often it was mounted afresh. */
function Fragile() {
  const message = useSyncExternalStore(
    (listener) => {
      crash.listeners.add(listener);
      return () => crash.listeners.delete(listener);
    },
    () => crash.message,
  );
  useEffect(() => {
    crash.mounts += 1;
  }, []);
  if (message !== null) throw new Error(message);
  return <p data-testid="healthy">healthy</p>;
}

export function mountCrashBoundary(): void {
  const recovery = { clearLoadAttempts, quarantineSnapshot, reload: () => void (crash.reloads += 1) };
  mount(
    <CrashBoundary recovery={recovery}>
      <Fragile />
    </CrashBoundary>,
  );
}

/** Makes the protected subtree throw while rendering (`message` null: stop throwing). */
export function setCrash(message: string | null): void {
  crash.message = message;
  for (const listener of [...crash.listeners]) listener();
}

export const crashCounts = () => ({ mounts: crash.mounts, reloads: crash.reloads });

// --- temporary session ---------------------------------------------------------------------------

/** A temporary conversation holding one image by object address; resolves what fetching it gives. */
export async function clearTemporaryWithImage(): Promise<{ before: number; after: string; reset: string | null }> {
  const url = URL.createObjectURL(new Blob(['synthetic image bytes'], { type: 'image/png' }));
  let reset: string | null = null;
  const items: VerevuruzItem[] = [
    {
      id: 'inc-1',
      workspaceId: 'chat-incognito',
      type: 'text',
      name: '',
      title: '',
      content: '',
      description: '',
      createdAt: '',
      attachment: { id: 'a', type: 'image', url, name: 'x.png', detail: 'd', origin: 'local' },
    },
  ];
  temporarySession().attachView({ items: () => items, composerAttachments: () => [], reset: (fresh) => (reset = fresh.name) });
  const before = (await fetch(url)).status;
  await clearTemporaryConversation();
  const after = await fetch(url).then(
    (response) => `status ${response.status}`,
    (error: Error) => error.name,
  );
  return { before, after, reset };
}
