// Which addresses in a reply may be followed, and where its placeholders may be turned back into
// names. A link's address is where a click sends the user: a name restored into it would leave
// the device the moment the link is opened, so addresses keep their placeholders.

const LIVE_SCHEMES = ['http:', 'https:', 'mailto:', 'tel:'];

/** Only web, mail and telephone links are live; anything else is shown as text. */
export function isLiveHref(href: string | null | undefined): boolean {
  if (typeof href !== 'string') return false;
  const match = /^\s*([a-z][a-z0-9+.-]*):/i.exec(href);
  return match !== null && LIVE_SCHEMES.includes(`${(match[1] as string).toLowerCase()}:`);
}

// The places an address can stand in Markdown: an inline link or image destination, a reference
// definition, an angle-bracket autolink and a bare web or mail address.
const ADDRESS = new RegExp(
  [
    String.raw`\]\((?:<[^>\n]*>|(?:[^()\s]|\([^()\s]*\))*)`, // ](destination
    String.raw`^ {0,3}\[[^\]\n]+\]:[ \t]*\S+`, // [label]: destination
    String.raw`<[a-z][a-z0-9+.-]*:[^<>\s]*>`, // <scheme:...>
    String.raw`\b(?:https?:\/\/|www\.|mailto:|tel:)[^\s<]*`, // bare address
  ].join('|'),
  'gim',
);

/** Applies `restore` to every part of the text except link addresses. */
export function restoreOutsideAddresses(text: string, restore: (text: string) => string): string {
  let out = '';
  let last = 0;
  for (const match of text.matchAll(ADDRESS)) {
    const at = match.index;
    out += restore(text.slice(last, at)) + match[0];
    last = at + match[0].length;
  }
  return out + restore(text.slice(last));
}
