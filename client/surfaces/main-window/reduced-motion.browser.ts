// Whether the platform asks for reduced motion, read fresh on every question and followed live.
const QUERY = '(prefers-reduced-motion: reduce)';

function query(): MediaQueryList | null {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return null;
  return window.matchMedia(QUERY);
}

export function prefersReducedMotion(): boolean {
  return query()?.matches === true;
}

/** Returns its own dispose. */
export function subscribeReducedMotion(listener: (reduced: boolean) => void): () => void {
  const list = query();
  if (!list) return () => undefined;
  const onChange = (event: MediaQueryListEvent) => listener(event.matches);
  list.addEventListener('change', onChange);
  return () => list.removeEventListener('change', onChange);
}
