// The window's inner size and its changes.
import type { Size } from './model/geometry.ts';

export function windowSize(): Size {
  return { width: window.innerWidth, height: window.innerHeight };
}

/** Tells the listener every new size; returns its own dispose. */
export function subscribeWindowSize(listener: (size: Size) => void): () => void {
  const onResize = () => listener(windowSize());
  window.addEventListener('resize', onResize);
  return () => window.removeEventListener('resize', onResize);
}
