import { describe, expect, it } from 'vitest';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { initialFinishWatch, watchReplies } from './reply-finished.ts';

const reply = (turn: string, status: string, kind = 'message'): ConversationObject =>
  ({ id: `item-${turn}`, authorRole: 'assistant', generation: { status }, conversationProjection: { kind, parentTurnId: turn } }) as unknown as ConversationObject;

describe('announcing a finished reply', () => {
  it('announces a reply seen running once it completes, once, and keeps the same watch while nothing changes', () => {
    const pending = watchReplies(initialFinishWatch, [reply('a', 'complete'), reply('b', 'pending')]);
    expect(pending.announced).toBe(0);
    const streaming = watchReplies(pending, [reply('a', 'complete'), reply('b', 'streaming')]);
    expect(streaming).toBe(pending);
    const done = watchReplies(streaming, [reply('a', 'complete'), reply('b', 'complete')]);
    expect(done.announced).toBe(1);
    expect(watchReplies(done, [reply('a', 'complete'), reply('b', 'complete')])).toBe(done);
  });

  it('says nothing for a reply that stopped or failed, one never seen running, or a tool run', () => {
    let watch = watchReplies(initialFinishWatch, [reply('s', 'streaming'), reply('f', 'pending'), reply('t', 'pending', 'tool')]);
    watch = watchReplies(watch, [reply('s', 'stopped'), reply('f', 'failed'), reply('t', 'complete', 'tool'), reply('old', 'complete')]);
    expect(watch.announced).toBe(0);
  });
});
