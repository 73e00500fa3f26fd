// The window regaining focus: the moment a connection may have changed behind the user's back.
export function onWindowFocus(listener: () => void): () => void {
  window.addEventListener('focus', listener);
  return () => window.removeEventListener('focus', listener);
}
