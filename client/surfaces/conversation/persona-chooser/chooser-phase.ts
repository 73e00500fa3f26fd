// The persona chooser's life as the scene owner sees it: it opens ("entering") until its entrance
// has played, is browsed ("engaged"), plays the chosen persona's confirmation ("committing") and
// leaves ("exiting") before it is gone. Each timed phase ends on its own; a late timer that finds
// another phase changes nothing.

export type ChooserPhase = 'closed' | 'entering' | 'engaged' | 'committing' | 'exiting';

export type ChooserEvent = 'open' | 'close' | 'commit' | 'elapsed';

export const CHOOSER_DURATIONS_MS: Readonly<Record<'entering' | 'committing' | 'exiting', number>> = Object.freeze({
  entering: 220,
  committing: 200,
  exiting: 180,
});

export function chooserTransition(phase: ChooserPhase, event: ChooserEvent): ChooserPhase {
  switch (event) {
    case 'open':
      return phase === 'closed' || phase === 'exiting' ? 'entering' : phase;
    case 'close':
      // A commit under way finishes its confirmation and leaves by itself.
      return phase === 'entering' || phase === 'engaged' ? 'exiting' : phase;
    case 'commit':
      return phase === 'entering' || phase === 'engaged' ? 'committing' : phase;
    case 'elapsed':
      if (phase === 'entering') return 'engaged';
      if (phase === 'committing') return 'exiting';
      if (phase === 'exiting') return 'closed';
      return phase;
  }
}

/** How long a phase lasts before it moves on by itself; null for the phases that wait for input. */
export function phaseDuration(phase: ChooserPhase, reducedMotion: boolean): number | null {
  if (phase === 'closed' || phase === 'engaged') return null;
  return reducedMotion ? 0 : CHOOSER_DURATIONS_MS[phase];
}

/** Whether the chooser still takes input: not while it confirms or leaves. */
export const chooserInteractive = (phase: ChooserPhase): boolean => phase === 'entering' || phase === 'engaged';
