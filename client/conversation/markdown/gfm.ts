// Whether a block holds anything the GitHub extensions read: tables, strikethrough, task list
// items, footnotes and bare web or mail addresses. A block without any of them renders the same
// with or without the extensions, and parsing it without them costs a fraction (a reply's
// growing block is parsed again at every frame).
const GFM_SYNTAX = /[|~[@]|www\.|:\/\//i;

export const needsGfm = (source: string): boolean => GFM_SYNTAX.test(source);
