import { describe, expect, it } from 'vitest';
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import { settledActiveWorkspaceId, stripTemporary } from './strip.ts';

const ws = (id: string, extra: Partial<Workspace> = {}): Workspace => ({ id, name: id, color: '#64748b', ...extra });
const item = (id: string, workspaceId: string): VerevuruzItem =>
  ({ id, workspaceId, type: 'text', name: '', title: '', content: '', description: '', createdAt: '' }) as VerevuruzItem;
const snapshot = (workspaces: Workspace[], items: VerevuruzItem[], activeWorkspaceId: string) => ({
  workspaces,
  items,
  activeWorkspaceId,
  groupingMode: 'status',
});

describe('stripping temporary conversations', () => {
  it.each([
    [
      'the temporary conversation and its items go; the open one moves to the first kept workspace',
      snapshot([ws('chat-incognito', { ephemeral: true }), ws('ws-pocketparley'), ws('ws-default')], [item('a', 'chat-incognito'), item('b', 'ws-default')], 'chat-incognito'),
      { workspaces: ['ws-pocketparley', 'ws-default'], items: ['b'], active: 'ws-pocketparley' },
    ],
    [
      'an ordinary id marked ephemeral is temporary',
      snapshot([ws('chat-x', { ephemeral: true }), ws('chat-y')], [item('a', 'chat-x'), item('b', 'chat-y')], 'chat-x'),
      { workspaces: ['chat-y'], items: ['b'], active: 'chat-y' },
    ],
    [
      'items on a temporary id go even without a workspace record',
      snapshot([ws('chat-y')], [item('a', 'incognito'), item('b', 'incognito-temp'), item('c', 'chat-y')], 'chat-y'),
      { workspaces: ['chat-y'], items: ['c'], active: 'chat-y' },
    ],
    [
      'nothing left: the open workspace becomes "default"',
      snapshot([ws('chat-incognito')], [], 'incognito'),
      { workspaces: [], items: [], active: 'default' },
    ],
    [
      'the same id without the flag is kept',
      snapshot([ws('chat-x')], [item('a', 'chat-x')], 'chat-x'),
      { workspaces: ['chat-x'], items: ['a'], active: 'chat-x' },
    ],
  ])('%s', (_label, input, expected) => {
    const out = stripTemporary(input);
    expect(out.workspaces.map((w) => w.id)).toEqual(expected.workspaces);
    expect(out.items.map((i) => i.id)).toEqual(expected.items);
    expect(out.activeWorkspaceId).toBe(expected.active);
  });

  it('a loaded snapshot opened on a temporary id moves to the first workspace that is not temporary', () => {
    const list = [ws('chat-z', { ephemeral: true }), ws('chat-incognito'), ws('ws-default')];
    expect(settledActiveWorkspaceId('chat-incognito', list)).toBe('ws-default');
    expect(settledActiveWorkspaceId('incognito', [ws('chat-incognito')])).toBe('chat-incognito');
    expect(settledActiveWorkspaceId('incognito-temp', [])).toBe('default');
    expect(settledActiveWorkspaceId('chat-z', list)).toBe('chat-z');
  });
});
