import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBoardStore, type BoardStore } from '../../../boards/board-store.ts';
import { pageTimers } from '../../../boards/save-scheduler.ts';
import { startWorkspaceState } from '../../../boards/startup.ts';
import { memoryStore } from '../../../frame/preferences.ts';
import type { Workspace } from '../../../model/workspace.ts';
import { navAction, runAction } from './actions.ts';
import { deckKey, windowKey, type KeyInput } from './keys.ts';
import { valueAt } from './motion.ts';
import { createNavigationModel, openGate, SWITCH_FALLBACK_GRACE_MS, type BoardPort, type ConversationGate, type NavigationModel } from './navigation.ts';
import { frameOf } from './navigation-state.ts';

beforeEach(() => void vi.useFakeTimers({ now: Date.parse('2026-06-10T09:00:00.000Z') }));
afterEach(() => void vi.useRealTimers());

const conversation = (id: string, name = id): Workspace => ({ id, name, color: '#64748b', kind: 'conversation' });
const libraryBoard = (id: string, name = id): Workspace => ({ id, name, color: '#64748b', kind: 'board' });

interface Setup {
  reducedMotion?: boolean;
  stored?: Record<string, string>;
  railFromAddress?: 'dock' | 'column' | null;
  developer?: boolean;
  size?: { width: number; height: number };
  withDelete?: boolean;
}

function setup(options: Setup = {}) {
  const preferences = memoryStore(options.stored ?? {});
  const start = startWorkspaceState(
    {
      items: [],
      workspaces: [conversation('ws-pocketparley', 'Sleep check-in'), conversation('chat-a', 'Alpha'), conversation('chat-b', 'Beta'), libraryBoard('ws-default', 'Library'), libraryBoard('board-1', 'Board 1')],
    },
    preferences,
    Date.now(),
  );
  const store = createBoardStore(start, { now: () => Date.now(), reducedMotion: () => options.reducedMotion === true, preferences });
  const deleted: string[] = [];
  const board: BoardPort = {
    getSnapshot: store.getSnapshot,
    subscribe: store.subscribe,
    setActiveWorkspace: store.setActiveWorkspace,
    setActiveBoard: store.setActiveBoard,
    createConversation: store.createConversation,
    reorderConversations: store.reorderConversations,
    ...(options.withDelete === false
      ? {}
      : {
          deleteConversation(id: string) {
            deleted.push(id);
            return true;
          },
        }),
  };
  const nav = createNavigationModel({
    board,
    preferences,
    timers: pageTimers,
    now: () => Date.now(),
    reducedMotion: () => options.reducedMotion === true,
    railFromAddress: options.railFromAddress ?? null,
    developer: options.developer,
  });
  nav.setViewport(options.size ?? { width: 900, height: 700 });
  return { nav, store, preferences, deleted };
}

const key = (name: string, modifiers: Partial<KeyInput> = {}): KeyInput => ({ key: name, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...modifiers });
const strip = (nav: NavigationModel): number => valueAt(nav.getSnapshot().strip, Date.now());
const conversationIds = (store: BoardStore): string[] => store.getSnapshot().workspaces.filter((w) => w.kind === 'conversation').map((w) => w.id);

describe('the back rule', () => {
  it.each([
    ['a sheet open: closes it', (nav: NavigationModel): void => nav.toggleSheet('settings'), true, (s: NavigationModel): string => s.getSnapshot().sheet.kind, 'none'],
    ['the deck open: closes it', (nav: NavigationModel): void => void nav.openDeck('browse'), true, (s: NavigationModel): string => s.getSnapshot().deck, 'exiting'],
    ['on Library: back to Chat', (nav: NavigationModel): void => nav.selectTab('library'), true, (s: NavigationModel): string => s.getSnapshot().tab, 'chat'],
    ['on Chat with nothing open: not handled', (): void => undefined, false, (s: NavigationModel): string => s.getSnapshot().tab, 'chat'],
  ] as const)('%s', (_name, arrange, handled, read, after) => {
    const { nav } = setup();
    arrange(nav);
    expect(nav.onBack()).toBe(handled);
    expect(read(nav)).toBe(after);
  });

  it('a sheet over the open deck goes first, then the deck', () => {
    const { nav } = setup();
    nav.openDeck('browse');
    nav.toggleSheet({ chart: 'ws-pocketparley' });
    expect(nav.onBack()).toBe(true);
    expect(nav.getSnapshot()).toMatchObject({ sheet: { kind: 'none' }, deck: 'open' });
  });
});

describe('selecting a tab', () => {
  it('dock, deck closed: Library opens the active board and the strip eases over 185 ms; Chat closes it', () => {
    const { nav } = setup();
    nav.openTabMenu();
    nav.selectTab('library');
    expect(nav.getSnapshot()).toMatchObject({ tab: 'library', tabMenuOpen: false, libraryPlane: { phase: 'opening', boardId: 'ws-default' } });
    vi.advanceTimersByTime(100);
    expect(strip(nav)).toBeGreaterThan(0.5);
    expect(strip(nav)).toBeLessThan(1);
    vi.advanceTimersByTime(85);
    expect(strip(nav)).toBe(1);
    vi.advanceTimersByTime(135);
    expect(nav.getSnapshot().libraryPlane).toEqual({ phase: 'open', boardId: 'ws-default' });

    nav.selectTab('chat');
    expect(nav.getSnapshot().libraryPlane).toEqual({ phase: 'closing', boardId: 'ws-default' });
    vi.advanceTimersByTime(320);
    expect(nav.getSnapshot().libraryPlane).toEqual({ phase: 'rail' });
  });

  it('with reduced motion the strip and the plane arrive at once', () => {
    const { nav } = setup({ reducedMotion: true });
    nav.selectTab('library');
    expect(strip(nav)).toBe(1);
    expect(nav.getSnapshot().libraryPlane.phase).toBe('open');
  });

  it('column layout: the tab changes and the strip springs, the plane stays on its rail', () => {
    const { nav } = setup({ railFromAddress: 'column' });
    nav.selectTab('library');
    expect(nav.getSnapshot()).toMatchObject({ tab: 'library', libraryPlane: { phase: 'rail' }, strip: { easing: 'spring', to: 1 } });
  });

  it('with the deck open on Library, a tab change waits until the board has closed', () => {
    const { nav } = setup();
    nav.selectTab('library');
    vi.advanceTimersByTime(400);
    nav.openDeck('browse');
    expect(nav.getSnapshot().libraryPlane.phase).toBe('closing');
    nav.selectTab('chat');
    expect(nav.getSnapshot().tab).toBe('library');
    vi.advanceTimersByTime(320);
    nav.selectTab('chat');
    expect(nav.getSnapshot()).toMatchObject({ tab: 'chat', deck: 'open', strip: { easing: 'spring', to: 0 } });
  });

  it('Agents exists only in the developer experience; there it opens the deck first', () => {
    const plain = setup();
    plain.nav.selectTab('agents');
    expect(plain.nav.getSnapshot()).toMatchObject({ tab: 'chat', deck: 'closed' });

    const { nav } = setup({ developer: true });
    nav.selectTab('agents');
    expect(nav.getSnapshot()).toMatchObject({ tab: 'agents', deck: 'open' });
    nav.setDeveloper(false);
    expect(nav.getSnapshot().tab).toBe('chat');
  });

  it('the tab menu and its actions read one registry', () => {
    const { nav } = setup();
    expect(['tab-chat', 'tab-library', 'tab-agents'].map((id) => navAction(id as 'tab-chat').enabled({ state: nav.getSnapshot(), nav }))).toEqual([true, true, false]);
    expect(runAction('tab-library', nav)).toBe(true);
    expect(nav.getSnapshot().tab).toBe('library');
  });
});

describe('tab swiping', () => {
  it.each([
    // layout, deck open, gesture (px, in steps), allowed, tab after settling
    ['column: a long swipe commits to Library', 'column', false, [300, 300], true, 'library'],
    ['column: a short swipe springs back', 'column', false, [400], true, 'chat'],
    ['column: nothing before Chat', 'column', false, [-700], true, 'chat'],
    ['dock with the deck open: commits', 'dock', true, [760], true, 'library'],
    ['dock with the deck closed: no swipe', 'dock', false, [760], false, 'chat'],
  ] as const)('%s', (_name, rail, deckOpen, steps, allowed, tab) => {
    const { nav } = setup({ railFromAddress: rail });
    if (deckOpen) nav.openDeck('browse');
    const taken = steps.map((delta) => nav.swipe(delta));
    expect(taken.every((value) => value === allowed)).toBe(true);
    vi.advanceTimersByTime(149);
    expect(nav.getSnapshot().tab).toBe('chat');
    vi.advanceTimersByTime(1);
    expect(nav.getSnapshot().tab).toBe(tab);
    expect(nav.getSnapshot().strip.to).toBe(tab === 'library' ? 1 : 0);
  });

  it('the strip follows the runway by (runway / 760)^1.7 and the runway stops at 760', () => {
    const { nav } = setup({ railFromAddress: 'column' });
    nav.swipe(380);
    expect(nav.getSnapshot().strip).toMatchObject({ to: 0.5 ** 1.7, easing: 'follow' });
    nav.swipe(5000);
    expect(nav.getSnapshot().strip.to).toBe(1);
  });

  it('no swipe starts on Library while a board is opening', () => {
    const { nav } = setup({ railFromAddress: 'column' });
    nav.selectTab('library');
    nav.openBoard('board-1');
    expect(nav.swipe(-500)).toBe(false);
  });
});

describe('layout', () => {
  it('a 600 by 700 window is column layout whatever the preference, and the frame has no inset', () => {
    const { nav } = setup({ size: { width: 600, height: 700 } });
    expect(nav.getSnapshot()).toMatchObject({ railMode: 'dock', layout: 'column' });
    expect(frameOf(nav.getSnapshot())).toMatchObject({ x: 0, width: 590 });
  });

  it('resizing into the compact class puts the strip on the tab and the plane on its rail; leaving it reopens the board', () => {
    const { nav } = setup();
    nav.selectTab('library');
    nav.setViewport({ width: 600, height: 700 });
    expect(nav.getSnapshot()).toMatchObject({ layout: 'column', libraryPlane: { phase: 'rail' }, strip: { from: 1, to: 1, durationMs: 0 } });
    nav.setViewport({ width: 900, height: 700 });
    expect(nav.getSnapshot()).toMatchObject({ layout: 'dock', libraryPlane: { phase: 'opening', boardId: 'ws-default' } });
  });

  it('the address\'s rail value wins at start and is written back', () => {
    const { nav, preferences } = setup({ stored: { 'pocketparley:railMode': 'dock' }, railFromAddress: 'column' });
    expect(nav.getSnapshot().railMode).toBe('column');
    expect(preferences.read('pocketparley:railMode')).toBe('column');
  });

  it('tucking slides the sidebar now and the frame 0.32 s later; untucking moves the frame first and the sidebar 0.14 s later', () => {
    const { nav, preferences } = setup();
    runAction('tuck', nav);
    expect(preferences.read('pocketparley:sidebar-tucked')).toBe('1');
    expect(nav.getSnapshot()).toMatchObject({ tucked: true, sidebarTucked: true, frameTucked: false });
    expect(frameOf(nav.getSnapshot())?.x).toBe(229);
    vi.advanceTimersByTime(319);
    expect(nav.getSnapshot().frameTucked).toBe(false);
    vi.advanceTimersByTime(1);
    expect(frameOf(nav.getSnapshot())?.x).toBe(24);
    expect(navAction('tuck').label(nav.getSnapshot(), 'other')).toBe('Show the conversation list');

    runAction('tuck', nav);
    expect(preferences.read('pocketparley:sidebar-tucked')).toBe('0');
    expect(nav.getSnapshot()).toMatchObject({ frameTucked: false, sidebarTucked: true });
    vi.advanceTimersByTime(140);
    expect(nav.getSnapshot().sidebarTucked).toBe(false);
  });

  it('a stored tuck is where the next start begins', () => {
    const { nav } = setup({ stored: { 'pocketparley:sidebar-tucked': '1' } });
    expect(frameOf(nav.getSnapshot())?.x).toBe(24);
  });
});

describe('the deck', () => {
  it('is refused while the scene is busy, then opens on the active conversation and closes at the end of its animation', () => {
    const { nav } = setup();
    const busy: ConversationGate = { ...openGate, atRest: () => false };
    nav.setGate(busy);
    expect(nav.openDeck('browse')).toBe(false);
    nav.setGate(null);
    expect(nav.openDeck('browse')).toBe(true);
    expect(nav.getSnapshot()).toMatchObject({ deck: 'open', deckEntry: { conversationId: 'ws-pocketparley', method: 'browse' }, deckProgress: { durationMs: 640 } });
    // The temporary conversation stands first, so the sample conversation is slot 1.
    expect(nav.deckSlot()).toBe(1);
    expect(nav.openDeck('browse')).toBe(false);

    vi.advanceTimersByTime(320);
    nav.closeDeck();
    const closing = nav.getSnapshot().deckProgress;
    expect(closing.from).toBeCloseTo(0.5, 5);
    expect(closing.durationMs).toBeCloseTo(760 * 0.5 ** 0.85, 5);
    vi.advanceTimersByTime(closing.durationMs - 1);
    expect(nav.getSnapshot().deck).toBe('exiting');
    vi.advanceTimersByTime(1);
    expect(nav.getSnapshot().deck).toBe('closed');
  });

  it('column layout opens and closes faster', () => {
    const { nav } = setup({ railFromAddress: 'column' });
    nav.openDeck('browse');
    expect(nav.getSnapshot().deckProgress.durationMs).toBe(400);
  });

  it.each([
    // keys pressed from slot 1 of [temporary, sample, Alpha, Beta, new]
    ['ArrowDown twice', [key('ArrowDown'), key('ArrowDown')], 3],
    ['ArrowRight', [key('ArrowRight')], 2],
    ['ArrowUp, ArrowLeft, stopping at the first', [key('ArrowUp'), key('ArrowLeft')], 0],
    ['End reaches the "New conversation" slot', [key('End')], 4],
    ['Home', [key('End'), key('Home')], 0],
    ['keys with Control are not the deck\'s', [key('ArrowDown', { ctrlKey: true })], 1],
  ])('deck keys: %s', (_name, keys, slot) => {
    const { nav } = setup();
    nav.openDeck('browse');
    for (const input of keys) deckKey(nav, input);
    expect(nav.deckSlot()).toBe(slot);
  });

  it('Enter opens the slot\'s conversation; on the last slot it creates one', () => {
    const { nav, store } = setup();
    nav.openDeck('browse');
    deckKey(nav, key('ArrowDown'));
    deckKey(nav, key('Enter'));
    expect(store.getSnapshot().activeWorkspaceId).toBe('chat-a');
    expect(nav.getSnapshot().deck).toBe('exiting');
    vi.advanceTimersByTime(1000);

    nav.openDeck('browse');
    deckKey(nav, key('End'));
    deckKey(nav, key(' '));
    expect(nav.getSnapshot().creating).toBe(true);
    vi.advanceTimersByTime(160 + 520);
    const created = store.getSnapshot().activeWorkspaceId;
    expect(created).toMatch(/^chat-/);
    expect(conversationIds(store)[0]).toBe(created);
    expect(nav.getSnapshot().deck).toBe('exiting');
  });

  it('Alt+ArrowDown moves the conversation one place and follows it; Alt+ArrowUp on the first slot does nothing', () => {
    const { nav, store } = setup();
    nav.openDeck('browse');
    deckKey(nav, key('ArrowDown', { altKey: true }));
    expect(conversationIds(store)).toEqual(['chat-a', 'ws-pocketparley', 'chat-b']);
    expect(nav.deckSlot()).toBe(2);
    deckKey(nav, key('Home'));
    deckKey(nav, key('ArrowUp', { altKey: true }));
    deckKey(nav, key('ArrowDown', { altKey: true }));
    expect(conversationIds(store)).toEqual(['chat-a', 'ws-pocketparley', 'chat-b']);
    expect(nav.deckSlot()).toBe(0);
  });

  it('Delete asks twice within 2.6 s; moving to another slot disarms; the temporary and the sample conversation are kept', () => {
    const { nav, deleted } = setup();
    nav.openDeck('browse');
    deckKey(nav, key('ArrowDown'));
    deckKey(nav, key('Delete'));
    expect(nav.getSnapshot().deleteArmedId).toBe('chat-a');
    vi.advanceTimersByTime(2600);
    expect(nav.getSnapshot().deleteArmedId).toBe(null);
    deckKey(nav, key('Backspace'));
    deckKey(nav, key('ArrowDown'));
    expect(nav.getSnapshot().deleteArmedId).toBe(null);
    deckKey(nav, key('Delete'));
    vi.advanceTimersByTime(2000);
    deckKey(nav, key('Delete'));
    expect(deleted).toEqual(['chat-b']);
    for (const slot of [0, 1]) {
      nav.focusDeckSlot(slot);
      deckKey(nav, key('Delete'));
      deckKey(nav, key('Delete'));
    }
    expect(deleted).toEqual(['chat-b']);
  });

  it('scrolling snaps to the nearest slot 140 ms after the last scroll, unless within 4% of it', () => {
    const { nav } = setup();
    nav.openDeck('browse');
    nav.scrollDeck(0.7);
    vi.advanceTimersByTime(100);
    nav.scrollDeck(0.1);
    vi.advanceTimersByTime(139);
    expect(nav.getSnapshot().deckPosition).toBeCloseTo(1.8, 6);
    vi.advanceTimersByTime(1);
    expect(nav.getSnapshot()).toMatchObject({ deckPosition: 2, deckGlide: true });
    nav.scrollDeck(0.03);
    vi.advanceTimersByTime(140);
    expect(nav.getSnapshot().deckPosition).toBeCloseTo(2.03, 6);
  });

  it.each([
    ['sideways onto cell 1 pins the active one left and the dragged one right', 'chat-a', 1, ['ws-pocketparley', 'chat-a'], 'open'],
    ['onto cell 0 puts the dragged one first', 'chat-b', 0, ['chat-b', 'ws-pocketparley'], 'open'],
    ['the active one dropped on itself leaves the deck', 'ws-pocketparley', 1, null, 'exiting'],
  ] as const)('a split drag %s', (_name, dragged, cell, tiles, deck) => {
    const { nav } = setup();
    nav.openDeck('browse');
    nav.dropOnTileCell(dragged, cell);
    expect(nav.getSnapshot().tiles).toEqual(tiles);
    expect(nav.getSnapshot().deck).toBe(deck);
  });

  it('beside tiles a press appends to them; Escape then closes the deck, and a second Escape leaves split view', () => {
    const { nav, store } = setup();
    nav.openDeck('browse');
    nav.dropOnTileCell('chat-a', 1);
    expect(nav.deckSlots().some((slot) => slot.kind === 'new')).toBe(false);
    nav.activateDeckSlot(3);
    expect(nav.getSnapshot().tiles).toEqual(['ws-pocketparley', 'chat-a', 'chat-b']);
    expect(store.getSnapshot().activeWorkspaceId).toBe('chat-b');
    expect(windowKey(nav, key('Escape'))).toBe(true);
    vi.advanceTimersByTime(1000);
    nav.focusTile('chat-a');
    expect(store.getSnapshot().activeWorkspaceId).toBe('chat-a');
    expect(windowKey(nav, key('Escape'))).toBe(true);
    expect(nav.getSnapshot().tiles).toBe(null);
    expect(store.getSnapshot().activeWorkspaceId).toBe('chat-a');
  });
});

describe('window keys', () => {
  it.each([
    ['Control+, toggles the settings sheet', key(',', { ctrlKey: true }), { kind: 'settings' }],
    ['Command+, toggles it too', key(',', { metaKey: true }), { kind: 'settings' }],
    ['Control+I opens the active conversation\'s chart', key('i', { ctrlKey: true }), { kind: 'chart', workspaceId: 'ws-pocketparley' }],
    ['Control+Shift+I is not the chart', key('I', { ctrlKey: true, shiftKey: true }), { kind: 'none' }],
    ['Control+Alt+I is not the chart', key('i', { ctrlKey: true, altKey: true }), { kind: 'none' }],
  ])('%s', (_name, input, sheet) => {
    const { nav } = setup();
    windowKey(nav, input);
    expect(nav.getSnapshot().sheet).toEqual(sheet);
    windowKey(nav, input);
    expect(nav.getSnapshot().sheet).toEqual({ kind: 'none' });
  });

  it('Control+I on Library charts the open board, and with no board open does nothing', () => {
    const { nav } = setup({ railFromAddress: 'column' });
    nav.selectTab('library');
    windowKey(nav, key('i', { ctrlKey: true }));
    expect(nav.getSnapshot().sheet).toEqual({ kind: 'none' });
    nav.openBoard('board-1');
    windowKey(nav, key('i', { ctrlKey: true }));
    expect(nav.getSnapshot().sheet).toEqual({ kind: 'chart', workspaceId: 'board-1' });
  });

  it('shortcut labels follow the platform', () => {
    const { nav } = setup();
    expect(navAction('settings').label(nav.getSnapshot(), 'other')).toBe('Settings (Ctrl+,)');
    expect(navAction('settings').label(nav.getSnapshot(), 'mac')).toBe('Settings (⌘,)');
    expect(navAction('chart').label(nav.getSnapshot(), 'mac')).toBe('Conversation details (⌘I)');
  });

  it.each([
    ['dock, deck open on Library: closes the deck and reopens the board', 'dock', 'library', true, { deck: 'exiting', tab: 'library', libraryPlane: { phase: 'opening', boardId: 'ws-default' } }],
    ['dock, deck open on Chat: closes the deck', 'dock', 'chat', true, { deck: 'exiting', tab: 'chat' }],
    ['column, Library with no board open: back to Chat', 'column', 'library', false, { deck: 'closed', tab: 'chat' }],
    ['dock, Library, deck closed: nothing', 'dock', 'library', false, { deck: 'closed', tab: 'library' }],
  ] as const)('Escape %s', (_name, rail, tab, deckOpen, expected) => {
    const { nav } = setup({ railFromAddress: rail });
    nav.selectTab(tab);
    vi.advanceTimersByTime(400);
    if (deckOpen) nav.openDeck('browse');
    vi.advanceTimersByTime(400);
    windowKey(nav, key('Escape'));
    expect(nav.getSnapshot()).toMatchObject(expected);
  });

  it('Escape belongs to an open sheet or tab menu, not to the deck under it', () => {
    const { nav } = setup();
    nav.openDeck('browse');
    nav.toggleSheet('settings');
    expect(windowKey(nav, key('Escape'))).toBe(false);
    nav.closeSheet();
    nav.openTabMenu();
    expect(windowKey(nav, key('Escape'))).toBe(false);
    expect(nav.getSnapshot().deck).toBe('open');
  });
});

describe('conversations', () => {
  it('selectConversation is refused for the active one, an unloaded draft, an open deck and a scene that blocks switching', () => {
    const { nav, store } = setup();
    let loaded = false;
    let blocks = false;
    nav.setGate({ ...openGate, draftLoaded: () => loaded, blocksSwitching: () => blocks });
    expect(nav.selectConversation('ws-pocketparley')).toBe(false);
    expect(nav.selectConversation('chat-a')).toBe(false);
    loaded = true;
    blocks = true;
    expect(nav.selectConversation('chat-a')).toBe(false);
    blocks = false;
    nav.openDeck('browse');
    expect(nav.selectConversation('chat-a')).toBe(false);
    nav.closeDeck();
    vi.advanceTimersByTime(1000);
    expect(nav.selectConversation('chat-a')).toBe(true);
    expect(store.getSnapshot().activeWorkspaceId).toBe('chat-a');
  });

  it('createConversation scrolls the list up first, inserts it, and 0.52 s later makes it active; a second call meanwhile is ignored', () => {
    const { nav, store } = setup();
    nav.listScrolled(1400);
    expect(nav.createConversation()).toBe(true);
    expect(nav.getSnapshot().listScrollRequest?.durationMs).toBeCloseTo(360, 6);
    expect(nav.createConversation()).toBe(false);
    vi.advanceTimersByTime(360);
    const created = conversationIds(store)[0] as string;
    expect(created).toMatch(/^chat-/);
    expect(nav.getSnapshot().arrivingConversationId).toBe(created);
    expect(store.getSnapshot().activeWorkspaceId).toBe('ws-pocketparley');
    vi.advanceTimersByTime(520);
    expect(store.getSnapshot().activeWorkspaceId).toBe(created);
    expect(nav.getSnapshot()).toMatchObject({ creating: false, arrivingConversationId: null });
  });

  it('createConversation is ignored while a message is being sent', () => {
    const { nav } = setup();
    nav.setGate({ ...openGate, sending: () => true });
    expect(nav.createConversation()).toBe(false);
  });

  it('without the sidebar a new conversation arrives by the paged switch, which closes what the old one had open', () => {
    const { nav, store } = setup({ railFromAddress: 'column' });
    nav.toggleSheet({ chart: 'ws-pocketparley' });
    nav.setMediaLibraryOpen(true);
    nav.createConversation();
    vi.advanceTimersByTime(160 + 520);
    const created = conversationIds(store)[0] as string;
    expect(store.getSnapshot().activeWorkspaceId).toBe(created);
    // From slot 2 (after the temporary conversation and the new one) up to slot 1.
    expect(nav.getSnapshot().switching).toMatchObject({ from: 'ws-pocketparley', to: created, direction: -1, motion: { durationMs: 480 } });
    expect(nav.getSnapshot()).toMatchObject({ sheet: { kind: 'none' }, mediaLibraryOpen: false });
    // No second creation (and so no second switch) while this one runs.
    expect(nav.createConversation()).toBe(false);
    // The move on the page ends it; a finish for another switch does not.
    nav.finishSwitch('ws-pocketparley');
    vi.advanceTimersByTime(480);
    expect(nav.getSnapshot().switching).not.toBe(null);
    nav.finishSwitch(created);
    expect(nav.getSnapshot().switching).toBe(null);
  });

  it('a paged switch whose move never runs on the page ends on the clock, a little after its length', () => {
    const { nav } = setup({ railFromAddress: 'column' });
    nav.createConversation();
    vi.advanceTimersByTime(160 + 520);
    expect(nav.getSnapshot().switching).not.toBe(null);
    vi.advanceTimersByTime(480 + SWITCH_FALLBACK_GRACE_MS - 1);
    expect(nav.getSnapshot().switching).not.toBe(null);
    vi.advanceTimersByTime(1);
    expect(nav.getSnapshot().switching).toBe(null);
  });

  it('the paged switch keeps the settings sheet, waits for a scene that blocks switching and is instant with reduced motion', () => {
    const blocked = setup({ railFromAddress: 'column' });
    blocked.nav.toggleSheet('settings');
    blocked.nav.createConversation();
    blocked.nav.setGate({ ...openGate, blocksSwitching: () => true });
    vi.advanceTimersByTime(160 + 520);
    expect(blocked.store.getSnapshot().activeWorkspaceId).toBe('ws-pocketparley');
    expect(blocked.nav.getSnapshot()).toMatchObject({ switching: null, sheet: { kind: 'settings' } });

    const reduced = setup({ railFromAddress: 'column', reducedMotion: true });
    reduced.nav.createConversation();
    vi.advanceTimersByTime(0);
    expect(reduced.store.getSnapshot().activeWorkspaceId).toBe(conversationIds(reduced.store)[0]);
    expect(reduced.nav.getSnapshot().switching).toBe(null);
  });

  it('no delete is offered where the board cannot delete conversations', () => {
    const { nav } = setup({ withDelete: false });
    expect(nav.canDelete('chat-a')).toBe(false);
  });

  it('dispose cancels pending timers: a late timer changes nothing', () => {
    const { nav } = setup();
    nav.toggleTuck();
    nav.dispose();
    vi.advanceTimersByTime(1000);
    expect(nav.getSnapshot().frameTucked).toBe(false);
  });
});
