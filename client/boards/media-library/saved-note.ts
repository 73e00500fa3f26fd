// A message saved to the library as a note, in the form the library lists it.

export interface SavedNote {
  id: string;
  name: string;
  detail: string;
  text: string;
  sourceWorkspaceId: string;
  savedAt: string;
  [field: string]: unknown;
}

export const SAVED_MESSAGE = 'Saved message';

export function noteDetail(text: string): string {
  const flat = text.replace(/\s+/g, ' ').trim();
  return flat.length > 72 ? `${flat.slice(0, 71)}…` : flat;
}

/** `random` returns numbers in [0, 1). */
export function savedNote(text: string, name: string, workspaceId: string, now: number, random: () => number): SavedNote {
  let suffix = '';
  for (let i = 0; i < 4; i += 1) suffix += Math.min(35, Math.floor(random() * 36)).toString(36);
  return {
    id: `saved-${Math.floor(now).toString(36)}-${suffix}`,
    name: name.trim() !== '' ? name : SAVED_MESSAGE,
    detail: noteDetail(text),
    text,
    sourceWorkspaceId: workspaceId,
    savedAt: new Date(now).toISOString(),
  };
}
