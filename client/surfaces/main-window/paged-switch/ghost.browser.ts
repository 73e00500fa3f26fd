// A still copy of what a frame shows, left in place while the live frame moves on to another
// conversation. It is drawn only: out of reach of pointer, keyboard and assistive technology.

/** Copies `live` as it stands now, scroll offsets and field values included, into `into`. */
export function leaveGhost(live: HTMLElement, into: HTMLElement): HTMLElement {
  const ghost = live.cloneNode(true) as HTMLElement;
  ghost.inert = true;
  ghost.setAttribute('aria-hidden', 'true');
  ghost.dataset.pagedSwitchGhost = 'true';
  // Nothing in the copy may be found as the live conversation is: no ids, names or roles.
  for (const element of [ghost, ...ghost.querySelectorAll<HTMLElement>('[id], [aria-label], [role]')]) {
    element.removeAttribute('id');
    element.removeAttribute('aria-label');
    element.removeAttribute('role');
  }
  into.append(ghost);
  // Scroll offsets and typed values live on the elements, not in the markup a copy takes.
  const sources = live.querySelectorAll<HTMLElement>('*');
  const copies = ghost.querySelectorAll<HTMLElement>('*');
  const count = Math.min(sources.length, copies.length);
  for (let i = 0; i < count; i += 1) {
    const source = sources[i]!;
    const copy = copies[i]!;
    if (source.scrollTop !== 0) copy.scrollTop = source.scrollTop;
    if (source.scrollLeft !== 0) copy.scrollLeft = source.scrollLeft;
    if (source instanceof HTMLTextAreaElement || source instanceof HTMLInputElement) (copy as HTMLTextAreaElement).value = source.value;
  }
  return ghost;
}
