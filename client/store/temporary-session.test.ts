import { describe, expect, it } from 'vitest';
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import { temporaryConversationWorkspace } from '../boards/workspace.ts';
import { createMemoryAdapter } from './memory-adapter.ts';
import { createTemporarySession } from './temporary-session.ts';
import { fixedEnvironment, item } from './test-support.ts';

const media = (url: string) => ({ id: url, type: 'image' as const, url, name: 'n', detail: 'd', origin: 'local' as const });

describe('clearing the temporary conversation', () => {
  it('abandons running replies, releases object addresses, empties its store and resets the conversation', async () => {
    const adapter = createMemoryAdapter(fixedEnvironment);
    await adapter.appendTurn({ id: 't', workspaceId: 'chat-incognito', authorId: 'x', authorRole: 'patient', parentTurnId: null, sequence: 1, lifecycle: 'stored', createdAt: '', blocks: [] });
    const revoked: string[] = [];
    const session = createTemporarySession({ adapter, revokeObjectUrl: (url) => revoked.push(url) });
    const cancelled: string[] = [];
    const started = session.epoch();
    session.trackReply('turn-assistant-1', () => cancelled.push('turn-assistant-1'));
    const finished = session.trackReply('turn-assistant-2', () => cancelled.push('turn-assistant-2'));
    finished();
    let cacheReset = 0;
    session.onCleared(() => (cacheReset += 1));
    const items: VerevuruzItem[] = [
      item('a', 'chat-incognito', { blocks: [{ id: 'b', type: 'media', media: { ...media('blob:one'), previewUrl: 'blob:preview' } }] }),
      item('c', 'chat-incognito', { attachment: media('blob:legacy') }),
      item('d', 'ws-default', { attachment: media('blob:elsewhere') }),
      item('e', 'chat-incognito', { attachment: media('/conversation-notes.jpg') }),
    ];
    let fresh: Workspace | null = null;
    session.attachView({ items: () => items, composerAttachments: () => [media('blob:composer')], reset: (w) => (fresh = w) });

    await session.clear();

    expect(session.isCurrent(started)).toBe(false);
    expect(session.isCurrent(session.epoch())).toBe(true);
    expect(cancelled).toEqual(['turn-assistant-1']);
    expect(revoked.sort()).toEqual(['blob:composer', 'blob:legacy', 'blob:one', 'blob:preview']);
    expect((await adapter.loadWorkspace('chat-incognito')).turns).toEqual([]);
    expect(cacheReset).toBe(1);
    expect(fresh).toEqual(temporaryConversationWorkspace());
  });
});
