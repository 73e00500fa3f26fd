// Saved snapshots travel to the other windows of the origin on a broadcast channel named like the
// database. Where the web view has no broadcast channel, notices are simply not sent.
import type { ChangeChannel } from './persistent-adapter.ts';
import { STORE_DATABASE_NAME } from './snapshot.ts';

export function createBroadcastChangeChannel(name: string = STORE_DATABASE_NAME): ChangeChannel | null {
  if (typeof BroadcastChannel === 'undefined') return null;
  let channel: BroadcastChannel;
  try {
    channel = new BroadcastChannel(name);
  } catch {
    return null;
  }
  return {
    // Posting clones the whole snapshot again (about 30 ms for 10,000 items). It runs as a task of
    // its own after the save has answered, so the save and the copy for other windows never make
    // one long task between them; posts keep their order.
    post(snapshot) {
      setTimeout(() => {
        try {
          channel.postMessage(snapshot);
        } catch {
          // Other windows catch up at their next load.
        }
      }, 0);
    },
    listen(handler) {
      const onMessage = (event: MessageEvent) => handler(event.data);
      channel.addEventListener('message', onMessage);
      return () => channel.removeEventListener('message', onMessage);
    },
  };
}
