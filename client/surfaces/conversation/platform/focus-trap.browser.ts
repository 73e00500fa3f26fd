// Tab inside a modal overlay goes round its own controls instead of out to the thread behind it.
const FOCUSABLE = 'button:not(:disabled), [href], input:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

/** Keeps a Tab press inside the container; answers whether it took the key. */
export function keepTabInside(event: KeyboardEvent, container: HTMLElement): boolean {
  if (event.key !== 'Tab') return false;
  const stops = [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.getClientRects().length > 0);
  if (stops.length === 0) return false;
  const index = stops.indexOf(document.activeElement as HTMLElement);
  const next = event.shiftKey ? (index <= 0 ? stops.length - 1 : index - 1) : index < 0 || index === stops.length - 1 ? 0 : index + 1;
  event.preventDefault();
  stops[next]?.focus();
  return true;
}
