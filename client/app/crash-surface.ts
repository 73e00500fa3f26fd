// The crash surface's texts, kept exactly.
export const CRASH_TEXTS = {
  eyebrow: 'Something gave way',
  heading: 'The board stopped mid-thought.',
  body: 'Nothing was lost — your notes are still on this device. Try the view again first; it usually comes back.',
  boxLabel: 'What broke',
  unnamedError: 'An unnamed render error.',
  tryAgain: 'Try again',
  reset: 'Reset local view state',
  resetArmed: 'Confirm — set aside and reload',
  resetting: 'Setting aside…',
  footnote: 'Reset files the current board away under a dated key and starts clean. It is kept, not deleted.',
} as const;

export const RENDER_CRASHED = '[pocketparley] Render crashed';

export function crashMessage(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return message.trim() === '' ? CRASH_TEXTS.unnamedError : message;
}

export function resetLabel(state: { resetArmed: boolean; resetting: boolean }): string {
  if (state.resetting) return CRASH_TEXTS.resetting;
  return state.resetArmed ? CRASH_TEXTS.resetArmed : CRASH_TEXTS.reset;
}
