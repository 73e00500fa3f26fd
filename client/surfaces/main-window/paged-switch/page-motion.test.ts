import { describe, expect, it } from 'vitest';
import { pageMotion } from './page-motion.ts';

const change = (direction: 1 | -1, durationMs: number) => ({ direction, motion: { from: 0, to: 1, startedAt: 0, durationMs, easing: 'ease-out' as const } });

describe('the paged switch motion', () => {
  it.each([
    // Going down the stack, the old page leaves upwards and the new one rises from below.
    [1, 'translateY(-760px)', 'translateY(760px)'],
    [-1, 'translateY(760px)', 'translateY(-760px)'],
  ] as const)('direction %i: the outgoing page ends at %s, the incoming starts at %s', (direction, outgoingEnd, incomingStart) => {
    const motion = pageMotion(change(direction, 480), 760)!;
    expect(motion.outgoing.at(0)?.transform).toBe('translateY(0px)');
    expect(motion.outgoing.at(-1)?.transform).toBe(outgoingEnd);
    expect(motion.incoming.at(0)?.transform).toBe(incomingStart);
    expect(motion.incoming.at(-1)?.transform).toBe('translateY(0px)');
    expect(motion.options).toEqual({ duration: 480, easing: 'cubic-bezier(0.32, 0.72, 0, 1)' });
  });

  it('has no motion with reduced motion or before the page is measured', () => {
    expect(pageMotion(change(1, 0), 760)).toBe(null);
    expect(pageMotion(change(1, 480), 0)).toBe(null);
  });
});
