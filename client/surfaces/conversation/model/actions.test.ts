import { describe, expect, it } from 'vitest';
import { actionForKey, actionLabel, conversationActions, offeredActions, shortcutShrink, titleShrink } from './actions.ts';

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
      'Search (Ctrl+F)', 'Chats', 'Library', 'New chat', 'Copy chat', 'Details (Ctrl+I)', 'Settings (Ctrl+,)', 'Export', 'Agent tools',
    ]);
    expect(actionLabel(conversationActions.find((action) => action.id === 'settings')!, 'mac')).toBe('Settings (⌘,)');
  });

  it('offer the window\'s actions only inside it and "Agent tools" only to the developer', () => {
    const ids = (inWindow: boolean, developer: boolean) => offeredActions(inWindow, developer).map((action) => action.id);
    expect(ids(true, false)).toEqual(['search', 'chats', 'library', 'new-chat', 'copy-chat', 'details', 'settings', 'export']);
    expect(ids(true, true).at(-1)).toBe('agent-tools');
    expect(ids(false, true)).toEqual(['search', 'new-chat', 'copy-chat', 'export']);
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

describe('the title row as the thread scrolls', () => {
  it.each([
    [0, 104, 48],
    [12, 104, 48],
    [72, 78, 40],
    [132, 52, 32],
    [900, 52, 32],
  ])('at %i px the Tools pill is %i px wide and the round shortcut %i px', (scroll, pill, round) => {
    expect(shortcutShrink(scroll)).toMatchObject({ pillWidth: pill, roundSize: round });
  });

  it('shrinks the title to 0.62 and fades it to 0.45 over 220 px, the scrim in over 48 px; reduced motion sits shrunk', () => {
    expect(titleShrink(0, false)).toEqual({ scale: 1, opacity: 1, scrim: 0 });
    const close = (shrink: { scale: number; opacity: number; scrim: number }, [scale, opacity, scrim]: number[]) => {
      expect(shrink.scale).toBeCloseTo(scale!, 9);
      expect(shrink.opacity).toBeCloseTo(opacity!, 9);
      expect(shrink.scrim).toBeCloseTo(scrim!, 9);
    };
    close(titleShrink(110, false), [0.81, 0.725, 1]);
    close(titleShrink(24, false), [1 - 0.38 * (24 / 220), 1 - 0.55 * (24 / 220), 0.5]);
    close(titleShrink(400, false), [0.62, 0.45, 1]);
    close(titleShrink(0, true), [0.62, 0.45, 0]);
  });
});
