// Stand-in until `normaliseLabel` lands in client/privacy/participants.ts (owner: privacy);
// replace with its import.

/** Trim, lower-case in the locale, keep only letters and digits. */
export function normaliseLabel(text: string): string {
  return text.trim().toLocaleLowerCase().replace(/[^\p{L}\p{N}]/gu, '');
}
