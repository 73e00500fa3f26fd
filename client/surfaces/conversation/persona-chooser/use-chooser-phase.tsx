// Keeps the chooser's phase for the composer's owner: it follows whether the persona menu is open,
// runs the timed phases out, and is told when a persona has been chosen.
import { useCallback, useEffect, useReducer } from 'react';
import { prefersReducedMotion } from '../platform/motion.browser.ts';
import { chooserTransition, phaseDuration, type ChooserPhase } from './chooser-phase.ts';

export interface ChooserPhaseHandle {
  phase: ChooserPhase;
  /** A persona was chosen: the chooser confirms it, then leaves. */
  commit(): void;
}

export function useChooserPhase(open: boolean): ChooserPhaseHandle {
  const [phase, dispatch] = useReducer(chooserTransition, 'closed');

  useEffect(() => {
    dispatch(open ? 'open' : 'close');
  }, [open]);

  useEffect(() => {
    const ms = phaseDuration(phase, prefersReducedMotion());
    if (ms === null) return;
    const timer = window.setTimeout(() => dispatch('elapsed'), ms);
    return () => window.clearTimeout(timer);
  }, [phase]);

  const commit = useCallback(() => dispatch('commit'), []);
  // The menu's own state is ahead of the reducer by one effect: the chooser is drawn (and takes the
  // focus) in the same commit as the press that opened it, so a key pressed at once reaches it.
  return { phase: chooserTransition(phase, open ? 'open' : 'close'), commit };
}
