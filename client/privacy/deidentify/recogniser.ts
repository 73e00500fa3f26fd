// The on-device person finder for names no cue word announces: compromise's person recogniser,
// loaded on demand (it is a few hundred kilobytes), so it can arrive after the first paint. Until
// it is loaded it finds nothing and the cue words stand for it. What it finds is kept per
// sentence: a conversation sends the same turns with every reply, and the sentences of a turn
// stay the same when a persona's preamble is put in front of it.
import type { PersonRecogniser, PersonSpan } from './types.ts';

interface CompromiseMatch {
  offset?: { start: number; length: number };
  terms?: { tags?: string[] }[];
}

// compromise calls any capitalised word it cannot place a person, which in German is every noun;
// a match is kept only when it holds a given name the library knows, or a title.
const isConfident = (match: CompromiseMatch): boolean =>
  (match.terms ?? []).some((term) => term.tags?.includes('FirstName') || term.tags?.includes('Honorific'));
interface CompromiseDocument {
  people(): { json(options: { offset: boolean }): CompromiseMatch[] };
}
type Compromise = (text: string) => CompromiseDocument;

export interface LoadablePersonRecogniser extends PersonRecogniser {
  /** Loads the recogniser once; later calls return the same promise. */
  load(): Promise<void>;
}

export interface RecogniserOptions {
  /** How many sentences' findings are kept. */
  cacheLimit?: number;
  /** Where the library comes from; the default imports compromise. */
  importLibrary?: () => Promise<Compromise>;
}

const importCompromise = async (): Promise<Compromise> => {
  const module = (await import('compromise')) as unknown as { default: Compromise };
  return module.default;
};

// Sentences and lines: small enough that an edited turn costs only its changed sentences.
const SENTENCE = /[^\n.!?]*(?:[.!?]+(?=\s|$)|\n|$)|[^\n]+/gu;
// The recogniser is only worth asking where a capitalised word stands after the first word.
const CANDIDATE = /[\p{L}\p{N},;:)(]\s+\p{Lu}\p{Ll}/u;

export function createPersonRecogniser(options: RecogniserOptions = {}): LoadablePersonRecogniser {
  const limit = options.cacheLimit ?? 5000;
  const importLibrary = options.importLibrary ?? importCompromise;
  const found = new Map<string, readonly PersonSpan[]>();
  let nlp: Compromise | null = null;
  let loading: Promise<void> | null = null;

  function inSentence(sentence: string): readonly PersonSpan[] {
    const known = found.get(sentence);
    if (known) return known;
    let spans: PersonSpan[] = [];
    if (CANDIDATE.test(sentence)) {
      spans = nlp!(sentence)
        .people()
        .json({ offset: true })
        .flatMap((match) => (match.offset && isConfident(match) ? [{ start: match.offset.start, end: match.offset.start + match.offset.length }] : []));
    }
    if (found.size >= limit) found.delete(found.keys().next().value!);
    found.set(sentence, spans);
    return spans;
  }

  return {
    isLoaded: () => nlp !== null,
    load() {
      loading ??= importLibrary().then((library) => {
        nlp = library;
      });
      return loading;
    },
    find(text) {
      if (nlp === null) return null;
      const spans: PersonSpan[] = [];
      for (const match of text.matchAll(SENTENCE)) {
        if (match[0].trim() === '') continue;
        for (const span of inSentence(match[0])) spans.push({ start: match.index + span.start, end: match.index + span.end });
      }
      return spans;
    },
  };
}
