// A running reply holds a lock named after it for as long as its window runs it. Locks are shared
// by every window of the origin and let go of by the browser when a window closes or its page
// crashes, so a window that finds a reply unfinished can tell one still being written elsewhere
// from one nobody will finish, and learns when the first becomes the second.
import type { ReplyLiveness } from './deps.ts';

const LOCK_PREFIX = 'pocketparley:reply:';

const ignore = () => undefined;

/** None where the web view offers no locks. */
export function createReplyLiveness(locks: LockManager | undefined = globalThis.navigator?.locks): ReplyLiveness | null {
  if (!locks) return null;
  return {
    hold(turnId) {
      let release: () => void = ignore;
      const held = new Promise<void>((resolve) => (release = resolve));
      // Let go of before it was granted, the lock is granted and let go of at once.
      locks.request(LOCK_PREFIX + turnId, () => held).catch(ignore);
      return () => release();
    },
    whenUnheld(turnId, settle) {
      const abort = new AbortController();
      locks.request(LOCK_PREFIX + turnId, { signal: abort.signal }, () => settle()).catch(() => {
        // Refused (an origin without locks): nothing can run it elsewhere either.
        if (!abort.signal.aborted) void settle().catch(ignore);
      });
      return () => abort.abort();
    },
  };
}
