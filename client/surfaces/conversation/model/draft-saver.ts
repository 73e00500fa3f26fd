// Composer drafts per conversation: loaded once, saved 240 ms after the last change, at once when
// the conversation is left or the page goes away. A conversation can only be shown once its draft
// has loaded; a load that fails counts as loaded, with an empty draft.
import type { MediaRef } from '../../../model/media.ts';

export const DRAFT_SAVE_DELAY_MS = 240;

export type DraftAttachment = MediaRef;

export interface ComposerDraftState {
  text: string;
  modelId: string;
  attachments: DraftAttachment[];
}

export interface DraftTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface DraftSaverDeps {
  load(conversationId: string): Promise<ComposerDraftState>;
  save(conversationId: string, draft: ComposerDraftState): Promise<void>;
  /** The draft a conversation has when its stored one cannot be read. */
  fallback(conversationId: string): ComposerDraftState;
  timers: DraftTimers;
  /** Called with blob: addresses no draft refers to any more. */
  releaseUrl?(url: string): void;
}

export interface DraftSaver {
  /** Loads the draft once; later calls give the same promise. */
  ensure(conversationId: string): Promise<ComposerDraftState>;
  isLoaded(conversationId: string): boolean;
  get(conversationId: string): ComposerDraftState | null;
  change(conversationId: string, patch: Partial<ComposerDraftState>): void;
  /** Saves at once what is waiting for this conversation. */
  flush(conversationId: string): void;
  flushAll(): void;
  subscribe(listener: () => void): () => void;
  dispose(): void;
}

const blobUrls = (draft: ComposerDraftState | null | undefined): string[] =>
  (draft?.attachments ?? []).map((attachment) => attachment.url).filter((url) => url.startsWith('blob:'));

export function createDraftSaver(deps: DraftSaverDeps): DraftSaver {
  const drafts = new Map<string, ComposerDraftState>();
  const loading = new Map<string, Promise<ComposerDraftState>>();
  const pending = new Map<string, unknown>();
  const listeners = new Set<() => void>();
  let disposed = false;

  const notify = () => {
    for (const listener of listeners) listener();
  };

  const saveNow = (id: string) => {
    const handle = pending.get(id);
    if (handle === undefined) return;
    deps.timers.clearTimeout(handle);
    pending.delete(id);
    const draft = drafts.get(id);
    if (draft) void deps.save(id, draft).catch(() => undefined);
  };

  const releaseUnreferenced = (urls: readonly string[]) => {
    if (!deps.releaseUrl || urls.length === 0) return;
    const inUse = new Set([...drafts.values()].flatMap(blobUrls));
    for (const url of urls) if (!inUse.has(url)) deps.releaseUrl(url);
  };

  return {
    ensure(id) {
      const known = loading.get(id);
      if (known) return known;
      const promise = deps.load(id).then(
        (draft) => draft,
        () => deps.fallback(id),
      ).then((draft) => {
        // A change made while the load ran wins over what was stored.
        if (!drafts.has(id) && !disposed) {
          drafts.set(id, draft);
          notify();
        }
        return drafts.get(id) ?? draft;
      });
      loading.set(id, promise);
      return promise;
    },
    isLoaded: (id) => drafts.has(id),
    get: (id) => drafts.get(id) ?? null,
    change(id, patch) {
      if (disposed) return;
      const previous = drafts.get(id) ?? deps.fallback(id);
      const next = { ...previous, ...patch };
      drafts.set(id, next);
      const known = pending.get(id);
      if (known !== undefined) deps.timers.clearTimeout(known);
      pending.set(id, deps.timers.setTimeout(() => saveNow(id), DRAFT_SAVE_DELAY_MS));
      if (patch.attachments) releaseUnreferenced(blobUrls(previous));
      notify();
    },
    flush: saveNow,
    flushAll() {
      for (const id of [...pending.keys()]) saveNow(id);
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    dispose() {
      for (const id of [...pending.keys()]) saveNow(id);
      disposed = true;
      listeners.clear();
    },
  };
}
