import { describe, expect, it } from 'vitest';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { blockersOfScene, clearBlockers, overlayRefused, type OverlayBlockers } from './overlay-blockers.ts';
import type { SceneOwnerName } from './scene-owner.ts';
import { testClock } from './overlay-clock.test-support.ts';
import { createSpatialFocus, focusTargetFor, FOCUS_VANISHED } from './spatial-focus.ts';

function focusWith(reduced = false) {
  const clock = testClock();
  const opened: string[] = [];
  const restored: string[] = [];
  const focus = createSpatialFocus<string>({
    timers: clock.timers,
    now: clock.now,
    reducedMotion: () => reduced,
    onOpened: (id) => opened.push(id),
    onClosed: (origin) => restored.push(origin),
  });
  const phase = () => focus.getSnapshot().phase;
  return { clock, focus, opened, restored, phase };
}

describe('spatial focus', () => {
  it('opens for 400 ms, focuses the item, and a second press closes over 900 ms, restoring what it recorded', () => {
    const { clock, focus, opened, restored, phase } = focusWith();
    expect(focus.toggle('card-1', 'scroll 120, composer', clearBlockers)).toBe(true);
    expect(focus.getSnapshot()).toEqual({ phase: 'opening', targetId: 'card-1', message: null });
    clock.advance(399);
    expect([phase(), opened]).toEqual(['opening', []]);
    clock.advance(1);
    expect([phase(), opened]).toEqual(['open', ['card-1']]);

    clock.advance(2000);
    expect(focus.toggle('card-1', 'ignored', clearBlockers)).toBe(true);
    expect(phase()).toBe('closing');
    clock.advance(899);
    expect([phase(), restored]).toEqual(['closing', []]);
    clock.advance(1);
    expect([phase(), restored]).toEqual(['closed', ['scroll 120, composer']]);
    expect(clock.pendingTimers()).toBe(0);
  });

  it.each([
    // [close pressed at ms, reduced motion, closing begins at, closed at]
    [100, false, 260, 1160],
    [259, false, 260, 1160],
    [260, false, 260, 1160],
    [300, false, 300, 1200],
    [500, false, 500, 1400],
    [100, true, 260, 260],
    [500, true, 500, 500],
  ])('a close at %i ms (reduced motion %s) starts closing at %i ms and is closed at %i ms', (at, reduced, closingAt, closedAt) => {
    const { clock, focus, phase, opened, restored } = focusWith(reduced);
    focus.toggle('card-1', 'origin', clearBlockers);
    clock.advance(at);
    focus.close();
    if (closingAt > at) {
      // Presses while the close waits do not start a second one.
      focus.close();
      expect(focus.toggle('card-1', 'again', clearBlockers)).toBe(false);
      clock.advance(closingAt - at - 1);
      expect(phase()).toBe('opening');
      clock.advance(1);
    }
    expect(phase()).toBe(closingAt === closedAt ? 'closed' : 'closing');
    clock.advance(closedAt - closingAt);
    expect(phase()).toBe('closed');
    expect(restored).toEqual(['origin']);
    // A close inside the guard never shows the focus as open.
    expect(opened).toEqual(at < 400 ? [] : ['card-1']);
    clock.advance(5000);
    expect(restored).toEqual(['origin']);
  });

  it('fails with its message when the target vanishes and closes 160 ms later, even while closing', () => {
    for (const before of [0, 450, 700]) {
      const { clock, focus, phase, restored } = focusWith();
      focus.toggle('card-1', 'origin', clearBlockers);
      clock.advance(before);
      if (before === 700) focus.close();
      focus.targetVanished();
      expect(focus.getSnapshot()).toEqual({ phase: 'failed', targetId: 'card-1', message: FOCUS_VANISHED });
      clock.advance(159);
      expect(phase()).toBe('failed');
      clock.advance(1);
      expect([phase(), restored]).toEqual(['closed', ['origin']]);
      // The opening and closing timers that were set before do nothing later.
      clock.advance(2000);
      expect([phase(), restored]).toEqual(['closed', ['origin']]);
    }
  });

  it.each(Object.keys(clearBlockers).filter((key) => key !== 'focusOpen') as (keyof OverlayBlockers)[])(
    'refuses to open while %s',
    (blocker) => {
      const { focus, phase, clock } = focusWith();
      expect(focus.toggle('card-1', 'origin', { ...clearBlockers, [blocker]: true })).toBe(false);
      expect(phase()).toBe('closed');
      expect(clock.pendingTimers()).toBe(0);
    },
  );

  it('answers only its own target while it stands, and another conversation drops it without restoring', () => {
    const { clock, focus, phase, restored, opened } = focusWith();
    focus.toggle('card-1', 'origin', clearBlockers);
    clock.advance(500);
    expect(focus.toggle('card-2', 'origin', clearBlockers)).toBe(false);
    expect(focus.getSnapshot().targetId).toBe('card-1');
    focus.reset();
    expect(phase()).toBe('closed');
    expect(clock.pendingTimers()).toBe(0);

    focus.toggle('card-2', 'second', clearBlockers);
    clock.advance(100);
    focus.reset();
    clock.advance(2000);
    expect([phase(), restored, opened]).toEqual(['closed', [], ['card-1']]);
  });
});

describe('what the scene owner keeps from opening', () => {
  it.each([
    ['rest', false],
    ['inquiry', false],
    ['send-transfer', true],
    ['media-import', true],
    ['workspace-transition', true],
    ['conversation-deck', true],
    ['model-selection', true],
    ['attachment-source', true],
    ['search', true],
    ['library', true],
    ['spatial-focus', true],
    ['media-reel', true],
  ] as [SceneOwnerName, boolean][])('%s refuses: %s', (owner, refused) => {
    expect(overlayRefused(blockersOfScene(owner))).toBe(refused);
  });
});

describe('the focus target of a board item', () => {
  const object = (id: string, kind: ConversationObject['conversationProjection']['kind']) =>
    ({ id, conversationProjection: { kind, parentTurnId: 'turn', blockIds: [] } }) as unknown as ConversationObject;

  it('is its picture when it has one, else its text, else what it shows; other items never', () => {
    const objects = [object('item-10', 'spoken'), object('item-1::media::b', 'media'), object('item-1', 'spoken'), object('item-2::tool::t', 'tool')];
    expect(focusTargetFor(objects, 'item-1')).toBe('item-1::media::b');
    expect(focusTargetFor(objects, 'item-10')).toBe('item-10');
    expect(focusTargetFor(objects, 'item-2')).toBe('item-2::tool::t');
    expect(focusTargetFor(objects, 'item-3')).toBeNull();
  });
});
