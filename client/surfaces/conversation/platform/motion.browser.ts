// The platform's reduced-motion wish, and display-frame scheduling for the surface's springs.
// Asked at every scroll event and every growth of a streaming reply: one query list, kept, whose
// `matches` follows the setting, costs a property read where a new query costs a style lookup.
let reducedMotion: MediaQueryList | null = null;

export function prefersReducedMotion(): boolean {
  if (typeof matchMedia !== 'function') return false;
  reducedMotion ??= matchMedia('(prefers-reduced-motion: reduce)');
  return reducedMotion.matches;
}

export const pageTimers = {
  setTimeout: (run: () => void, ms: number): unknown => window.setTimeout(run, ms),
  clearTimeout: (handle: unknown): void => window.clearTimeout(handle as number),
};

export function nextFrame(run: (time: number) => void): () => void {
  const handle = requestAnimationFrame(run);
  return () => cancelAnimationFrame(handle);
}
