import { describe, expect, it } from 'vitest';
import { actionForKey, actionLabel, conversationActions } from './actions.ts';

const press = (key: string, mods: Partial<{ ctrlKey: boolean; metaKey: boolean; altKey: boolean; shiftKey: boolean }> = {}) => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});

describe('the conversation tools', () => {
  it('are listed in their order, each label carrying its shortcut for the platform', () => {
    expect(conversationActions.map((action) => actionLabel(action, 'other'))).toEqual([
      'Search (Ctrl+F)', 'Chats', 'Library', 'New chat', 'Copy chat', 'Details (Ctrl+I)', 'Settings (Ctrl+,)', 'Export',
    ]);
    expect(actionLabel(conversationActions.find((action) => action.id === 'settings')!, 'mac')).toBe('Settings (⌘,)');
  });

  it.each([
    ['Ctrl+F on Linux opens search', press('f', { ctrlKey: true }), 'other', 'search'],
    ['⌘F on macOS opens search', press('F', { metaKey: true }), 'mac', 'search'],
    ['Ctrl+F with Shift is not search', press('F', { ctrlKey: true, shiftKey: true }), 'other', null],
    ['Ctrl+I is the window\'s key, not the surface\'s', press('i', { ctrlKey: true }), 'other', null],
    ['Ctrl+, is the window\'s key, not the surface\'s', press(',', { ctrlKey: true }), 'other', null],
  ] as const)('%s', (_case, event, platform, expected) => {
    expect(actionForKey(event, platform)).toBe(expected);
  });
});
