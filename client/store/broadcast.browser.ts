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
    post(snapshot) {
      channel.postMessage(snapshot);
    },
    listen(handler) {
      const onMessage = (event: MessageEvent) => handler(event.data);
      channel.addEventListener('message', onMessage);
      return () => channel.removeEventListener('message', onMessage);
    },
  };
}
