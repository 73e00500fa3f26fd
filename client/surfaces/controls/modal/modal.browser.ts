// What makes an overlay modal on this page: the rest of the page inert while it is open, and Tab
// going round the overlay's own controls instead of out to the thread behind it.

const FOCUSABLE =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** Makes every other child of the page's body inert; returns the undo, which frees only what it made inert. */
export function inertOutside(overlay: HTMLElement): () => void {
  const made: HTMLElement[] = [];
  const own = overlay.closest('body > *');
  for (const element of Array.from(document.body.children)) {
    if (element === own || !(element instanceof HTMLElement) || element.inert) continue;
    element.inert = true;
    made.push(element);
  }
  return () => {
    for (const element of made) element.inert = false;
  };
}

// Fixed-position controls have no offset parent, so drawn-ness is read from their boxes; a hidden
// control keeps its box but cannot take the focus.
const drawn = (element: HTMLElement): boolean =>
  element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden' && !element.closest('[inert]');

const tabStops = (container: HTMLElement): HTMLElement[] => Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(drawn);

/** The control a newly opened overlay focuses first: the one marked for it, else its first tab stop. */
export function firstTabStop(container: HTMLElement): HTMLElement | null {
  return container.querySelector<HTMLElement>('[data-autofocus]') ?? tabStops(container)[0] ?? null;
}

/**
 * Keeps a Tab press inside the container: it wraps at both ends and brings a focus that is outside
 * back in; between the ends the browser moves it, so its own order (radio groups, tabindex) holds.
 * Answers whether it took the key.
 */
export function keepTabInside(event: KeyboardEvent, container: HTMLElement): boolean {
  if (event.key !== 'Tab') return false;
  const stops = tabStops(container);
  const first = stops[0];
  const last = stops.at(-1);
  if (!first || !last) {
    event.preventDefault();
    return true;
  }
  const active = document.activeElement;
  const inside = active instanceof HTMLElement && stops.includes(active);
  const target = event.shiftKey ? (!inside || active === first ? last : null) : !inside || active === last ? first : null;
  if (!target) return false;
  event.preventDefault();
  target.focus();
  return true;
}
