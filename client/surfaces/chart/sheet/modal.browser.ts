// What makes a sheet modal on this page: everything outside it inert while it is open, and Tab
// wrapping around inside it.

/** Makes every other child of the page's body inert; returns the undo. */
export function inertOutside(sheet: HTMLElement): () => void {
  const made: HTMLElement[] = [];
  const own = sheet.closest('body > *');
  for (const element of Array.from(document.body.children)) {
    if (element === own || !(element instanceof HTMLElement) || element.inert) continue;
    element.inert = true;
    made.push(element);
  }
  return () => {
    for (const element of made) element.inert = false;
  };
}

const focusable = 'button:not([disabled]), [href], input:not([disabled]), textarea:not([disabled]), select:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** Keeps Tab inside `container`; true when it moved the focus itself. */
export function wrapTab(container: HTMLElement, backwards: boolean): boolean {
  const items = Array.from(container.querySelectorAll<HTMLElement>(focusable)).filter((el) => el.offsetParent !== null && !el.closest('[inert]'));
  const first = items[0];
  const last = items.at(-1);
  if (!first || !last) return false;
  const active = document.activeElement;
  if (backwards && (active === first || !container.contains(active))) {
    last.focus();
    return true;
  }
  if (!backwards && active === last) {
    first.focus();
    return true;
  }
  return false;
}
