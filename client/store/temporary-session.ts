// The temporary conversation: always there, first in the list, never written down. Clearing it
// abandons its running replies, releases the object addresses of its media, empties its memory
// adapter and hands the main window a fresh copy of its record.
import type { MediaRef } from '../model/media.ts';
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import { temporaryConversationWorkspace } from '../boards/workspace.ts';
import { itemMedia } from '../model/workspace.ts';
import { TEMPORARY_CONVERSATION_ID } from '../model/workspace-ids.ts';
import type { MemoryStoreAdapter, Unsubscribe } from './snapshot.ts';

export { temporaryConversationWorkspace };

/** What the main window holds of the temporary conversation, and how it resets it. */
export interface TemporaryConversationView {
  items(): readonly VerevuruzItem[];
  composerAttachments(): readonly Pick<MediaRef, 'url' | 'previewUrl'>[];
  /**
   * Removes the conversation's items (and any still flying into place), empties its composer text,
   * attachments and search, forgets its last turn, sequence counter, scroll and view positions,
   * follows the newest turn, zeroes its unread count and puts `fresh` in place of its record.
   */
  reset(fresh: Workspace): void;
}

export interface TemporarySession {
  /** The current temporary-reply generation; a reply remembers it when it starts. */
  epoch(): number;
  /** False once the conversation was cleared after the reply started: it must not write. */
  isCurrent(epoch: number): boolean;
  /** A running temporary reply and how to cancel its request, until the returned dispose. */
  trackReply(turnId: string, cancel: () => void): Unsubscribe;
  /** The main window's view of the conversation, until the returned dispose. */
  attachView(view: TemporaryConversationView): Unsubscribe;
  /** Caches kept for the temporary store (saved notes, skills) reset themselves when told. */
  onCleared(listener: () => void): Unsubscribe;
  clear(): Promise<void>;
}

export interface TemporarySessionOptions {
  adapter: MemoryStoreAdapter;
  /** Releases an in-memory object address. */
  revokeObjectUrl(url: string): void;
}

function objectAddresses(media: readonly Pick<MediaRef, 'url' | 'previewUrl'>[]): string[] {
  const out: string[] = [];
  for (const entry of media) {
    for (const url of [entry.url, entry.previewUrl]) if (typeof url === 'string' && url.startsWith('blob:')) out.push(url);
  }
  return out;
}

export function createTemporarySession(options: TemporarySessionOptions): TemporarySession {
  let epoch = 0;
  const replies = new Map<string, () => void>();
  const views = new Set<TemporaryConversationView>();
  const clearedListeners = new Set<() => void>();

  return {
    epoch: () => epoch,
    isCurrent: (started) => started === epoch,

    trackReply(turnId, cancel) {
      replies.set(turnId, cancel);
      return () => {
        if (replies.get(turnId) === cancel) replies.delete(turnId);
      };
    },

    attachView(view) {
      views.add(view);
      return () => void views.delete(view);
    },

    onCleared(listener) {
      clearedListeners.add(listener);
      return () => void clearedListeners.delete(listener);
    },

    async clear() {
      epoch += 1;
      const running = [...replies.values()];
      replies.clear();
      for (const cancel of running) {
        try {
          cancel();
        } catch {
          // A request that already ended has nothing left to cancel.
        }
      }
      const released = new Set<string>();
      for (const view of views) {
        const media = view
          .items()
          .filter((item) => item.workspaceId === TEMPORARY_CONVERSATION_ID)
          .flatMap((item) => itemMedia(item));
        for (const url of objectAddresses([...view.composerAttachments(), ...media])) released.add(url);
      }
      for (const url of released) options.revokeObjectUrl(url);
      await options.adapter.clearNow();
      for (const listener of [...clearedListeners]) listener();
      for (const view of views) view.reset(temporaryConversationWorkspace());
    },
  };
}
