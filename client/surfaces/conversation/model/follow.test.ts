import { describe, expect, it } from 'vitest';
import { afterArrivals, afterScroll, afterUserInput, anchorAt, initialFollow, scrollForAnchor, springStep, tailAnnouncement, tailPillLabel, FOLLOW_SPRING } from './follow.ts';

describe('following and holding the thread', () => {
  it('holds at 88 px from the bottom and follows again below it', () => {
    expect(afterScroll(initialFollow, 87).mode).toBe('following');
    expect(afterScroll(initialFollow, 88).mode).toBe('held');
    expect(afterScroll(afterScroll(initialFollow, 300), 40).mode).toBe('following');
  });

  it('scrolling up 300 px shows the tail pill; three new turns make it read 3 new; back near the end it goes', () => {
    let state = afterScroll(initialFollow, 200);
    expect(state.tailShown).toBe(false);
    state = afterScroll(state, 300);
    expect(state).toMatchObject({ mode: 'held', tailShown: true, arrived: 0 });
    state = afterArrivals(state, 3);
    expect(state.arrived).toBe(3);
    expect(tailPillLabel(state.arrived)).toBe('Return to the latest turn — 3 new since you scrolled away');
    expect(tailAnnouncement(1)).toBe('1 new turn below');
    state = afterScroll(state, 100);
    expect(state.tailShown).toBe(true);
    state = afterScroll(state, 80);
    expect(state).toEqual({ mode: 'following', tailShown: false, arrived: 0 });
  });

  it('once turns arrived the pill shows from 88 px on', () => {
    let state = afterUserInput(initialFollow);
    state = afterArrivals(state, 1);
    expect(afterScroll(state, 100).tailShown).toBe(true);
  });

  it('turns that arrive while following do not count', () => {
    expect(afterArrivals(initialFollow, 2).arrived).toBe(0);
  });

  it('keeps the anchor in place when a card above it grows', () => {
    const boxes = [
      { id: 'a', top: 0, height: 300 },
      { id: 'b', top: 310, height: 200 },
    ];
    const anchor = anchorAt(boxes, 350);
    expect(anchor).toEqual({ id: 'b', offset: -40 });
    // "a" grew by 120 px: "b" now starts at 430.
    expect(scrollForAnchor(anchor!, 430, 2000)).toBe(470);
    expect(scrollForAnchor(anchor!, 430, 400)).toBe(400);
  });

  it('the follow spring settles on its target', () => {
    let state = { position: 0, velocity: 0 };
    for (let i = 0; i < 120; i += 1) state = springStep(state, 500, FOLLOW_SPRING, 1 / 60);
    expect(Math.abs(state.position - 500)).toBeLessThan(0.5);
  });
});
