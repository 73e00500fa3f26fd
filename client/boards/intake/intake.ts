// One conversation's file intake: the dormant objects that files turn into, the imports being read
// one after another, and the draft attachments removed a moment ago. Nothing leaves the device:
// pictures are read into data addresses, documents stay named references.
import type { MediaRef } from '../../model/media.ts';
import { attachmentBadge, attachmentFormat } from './formats.ts';
import { createAttachmentGraveyard, type AttachmentGraveyard, type GraveyardEntry } from './graveyard.ts';

export type ImportPhase = 'intent' | 'queued' | 'loading' | 'committing' | 'failed';
export type ImportSource = 'picker' | 'drop';

/** What the intake needs to know of a file; a browser `File` is one. */
export interface IntakeFile {
  name: string;
  type: string;
  size: number;
}

export interface IntakeImport<F extends IntakeFile = IntakeFile> {
  media: MediaRef;
  file: F | null;
  phase: ImportPhase;
  source: ImportSource;
  /** Running number of the import within this intake; later imports have larger ones. */
  order: number;
  message: string;
}

export type DataUrlRead = { ok: true; url: string } | { ok: false; reason: 'gone' | 'error' | 'abort' };
export type SizeDecode = { ok: true; width: number; height: number } | { ok: false };

/** How a picture is read and measured; the page reads files, a test hands in its own. */
export interface IntakeReader<F extends IntakeFile = IntakeFile> {
  readDataUrl(file: F): Promise<DataUrlRead>;
  decodeSize(url: string): Promise<SizeDecode>;
}

export interface IntakeDraft {
  get(): readonly MediaRef[];
  set(attachments: MediaRef[]): void;
}

export interface IntakeTimers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface IntakeDeps<F extends IntakeFile = IntakeFile> {
  conversationId: string;
  /** Ids of the media already in this conversation's draft and its delivered turns. */
  knownMediaIds: readonly string[];
  reader: IntakeReader<F>;
  draft: IntakeDraft;
  nextFrame(run: () => void): void;
  timers: IntakeTimers;
  now(): number;
  /** Whether this conversation is the one shown: only then does the focus move. */
  isActive(): boolean;
  focusComposer(): void;
  focusImport(mediaId: string): void;
  focusAttachment(mediaId: string): void;
}

export interface IntakeSnapshot<F extends IntakeFile = IntakeFile> {
  seeds: readonly MediaRef[];
  imports: readonly IntakeImport<F>[];
  nextGeneration: number;
  /** An import is queued, being read or joining the draft. */
  pending: boolean;
  graveyard: readonly GraveyardEntry[];
}

export interface ImportResult {
  imported: string[];
  failed: string[];
}

export interface Intake<F extends IntakeFile = IntakeFile> {
  getSnapshot(): IntakeSnapshot<F>;
  subscribe(listener: () => void): () => void;
  importFiles(files: readonly F[], source: ImportSource): Promise<ImportResult>;
  /**
   * Files that arrived by name only, their contents kept from the page (a drop from outside that the
   * web view does not hand over): each stands as a failed object asking for the file to be chosen.
   */
  importUnreadable(names: readonly string[], source: ImportSource): void;
  retry(mediaId: string): Promise<ImportResult>;
  remove(mediaId: string): void;
  beginDragIntent(types: readonly string[]): void;
  cancelDragIntent(): void;
  /** Moves a draft attachment into recovery; null when the draft has none with that id. */
  removeAttachment(mediaId: string): GraveyardEntry | null;
  /** Puts a recovered attachment back where it was; false when it has expired. */
  undoRemoval(mediaId: string): boolean;
  dispose(): void;
}

export const IMPORT_LIMIT = 4;
export const IMAGE_BYTE_LIMIT = 8 * 1024 * 1024;

export const INTAKE_MESSAGES = {
  gone: 'Choose the file again to retry this import.',
  tooLarge: 'This image is larger than the local 8 MB preview limit.',
  empty: 'The image preview was empty.',
  error: 'The file could not be read.',
  abort: 'File read cancelled',
  noDimensions: 'The image did not expose intrinsic dimensions.',
  undecodable: 'The image dimensions could not be decoded.',
  unknown: 'Halvera could not read this file.',
  capacity: 'Import up to four objects at once, then add the remaining files.',
} as const;

const PENDING_PHASES: ReadonlySet<ImportPhase> = new Set(['queued', 'loading', 'committing']);

class ImportFailure extends Error {}

export function intakeResourceId(conversationId: string): string {
  return `conversation-intake:${conversationId}`;
}

export function intakeMediaId(conversationId: string, generation: number): string {
  return `${intakeResourceId(conversationId)}:${generation}`;
}

/** One more than the highest generation among this conversation's intake ids; 0 when there is none. */
export function firstSeedGeneration(conversationId: string, mediaIds: readonly string[]): number {
  const prefix = `${intakeResourceId(conversationId)}:`;
  let highest = -1;
  for (const id of mediaIds) {
    if (!id.startsWith(prefix)) continue;
    const rest = id.slice(prefix.length);
    if (/^\d+$/.test(rest)) highest = Math.max(highest, Number(rest));
  }
  return highest + 1;
}

export function dormantSeed(conversationId: string, generation: number): MediaRef {
  return {
    id: intakeMediaId(conversationId, generation),
    resourceId: intakeResourceId(conversationId),
    generation,
    type: 'file',
    url: '',
    name: 'Ready for a file',
    detail: 'Dormant intake object',
    origin: 'local',
    kind: 'INTAKE',
  };
}

function carrying(seed: MediaRef, file: IntakeFile): MediaRef {
  const base = { id: seed.id, resourceId: seed.resourceId, generation: seed.generation, url: '', name: file.name, origin: 'local' as const };
  if (file.type.startsWith('image/')) return { ...base, type: 'image', detail: 'Preparing local image', kind: 'IMAGE' };
  return {
    ...base,
    type: 'file',
    detail: 'Preparing local document',
    kind: attachmentBadge(file.name),
    format: attachmentFormat(file.name),
    rung: 1,
    facts: { bytes: file.size },
  };
}

const plural = (count: number) => `${count} more ${count === 1 ? 'object' : 'objects'}`;

export function createIntake<F extends IntakeFile>(deps: IntakeDeps<F>): Intake<F> {
  const { conversationId } = deps;
  const first = firstSeedGeneration(conversationId, deps.knownMediaIds);
  let seeds: MediaRef[] = Array.from({ length: IMPORT_LIMIT }, (_, index) => dormantSeed(conversationId, first + index));
  let nextGeneration = first + IMPORT_LIMIT;
  let imports: IntakeImport<F>[] = [];
  let order = 0;
  let snapshot: IntakeSnapshot<F>;
  let disposed = false;
  const listeners = new Set<() => void>();
  // Reads run strictly one after another, in the order they were asked for.
  let readChain: Promise<unknown> = Promise.resolve();

  const graveyard: AttachmentGraveyard = createAttachmentGraveyard({ timers: deps.timers, now: deps.now, onChange: () => publish() });

  const build = (): IntakeSnapshot<F> => ({
    seeds,
    imports,
    nextGeneration,
    pending: imports.some((entry) => PENDING_PHASES.has(entry.phase)),
    graveyard: graveyard.entries(),
  });
  snapshot = build();

  function publish() {
    snapshot = build();
    for (const listener of listeners) listener();
  }

  const takeGeneration = () => nextGeneration++;

  const patchImport = (id: string, patch: Partial<IntakeImport<F>>) => {
    imports = imports.map((entry) => (entry.media.id === id ? { ...entry, ...patch } : entry));
    publish();
  };

  const importOf = (id: string) => imports.find((entry) => entry.media.id === id) ?? null;

  async function readPicture(file: F): Promise<Pick<MediaRef, 'url' | 'intrinsicWidth' | 'intrinsicHeight'>> {
    if (file.size > IMAGE_BYTE_LIMIT) throw new ImportFailure(INTAKE_MESSAGES.tooLarge);
    const read = await deps.reader.readDataUrl(file);
    if (!read.ok) throw new ImportFailure(read.reason === 'gone' ? INTAKE_MESSAGES.gone : read.reason === 'abort' ? INTAKE_MESSAGES.abort : INTAKE_MESSAGES.error);
    if (read.url === '') throw new ImportFailure(INTAKE_MESSAGES.empty);
    const size = await deps.reader.decodeSize(read.url);
    if (!size.ok) throw new ImportFailure(INTAKE_MESSAGES.undecodable);
    if (!(size.width > 0) || !(size.height > 0)) throw new ImportFailure(INTAKE_MESSAGES.noDimensions);
    return { url: read.url, intrinsicWidth: size.width, intrinsicHeight: size.height };
  }

  /** Reads one object and lets it join the draft; true when it did. */
  async function readOne(id: string): Promise<boolean> {
    const entry = importOf(id);
    if (!entry || disposed) return false;
    patchImport(id, { phase: 'loading', message: '' });
    let finished: MediaRef;
    try {
      if (entry.file === null) throw new ImportFailure(INTAKE_MESSAGES.gone);
      if (entry.media.type === 'image') {
        finished = { ...entry.media, ...(await readPicture(entry.file)), detail: 'Local image · not uploaded' };
      } else {
        finished = { ...entry.media, url: '', detail: 'Local document · not uploaded' };
      }
    } catch (error) {
      if (disposed || !importOf(id)) return false;
      patchImport(id, { phase: 'failed', message: error instanceof ImportFailure ? error.message : INTAKE_MESSAGES.unknown });
      if (deps.isActive()) deps.focusImport(id);
      return false;
    }
    if (disposed || !importOf(id)) return false;
    patchImport(id, { phase: 'committing', media: finished });
    await new Promise<void>((resolve) =>
      deps.nextFrame(() => {
        if (!disposed && importOf(id)) {
          const current = deps.draft.get();
          const at = current.findIndex((attachment) => attachment.id === id);
          deps.draft.set(at < 0 ? [...current, finished] : current.map((attachment, index) => (index === at ? finished : attachment)));
          imports = imports.filter((candidate) => candidate.media.id !== id);
          publish();
        }
        resolve();
      }),
    );
    return true;
  }

  /** The objects that carry `count` files: a drop's intent first, then seeds, each seed used replaced. */
  function takeCarriers(count: number): { intent: IntakeImport<F> | null; carriers: MediaRef[] } {
    const intent = imports.find((entry) => entry.phase === 'intent') ?? null;
    const fromSeeds = seeds.slice(0, Math.max(0, count - (intent ? 1 : 0)));
    const carriers = [...(intent ? [intent.media] : []), ...fromSeeds].slice(0, count);
    if (count > 0 && carriers.length > 0) {
      seeds = [...seeds.slice(fromSeeds.length), ...carriers.map(() => dormantSeed(conversationId, takeGeneration()))];
    }
    return { intent, carriers };
  }

  function enqueue(ids: readonly string[]): Promise<ImportResult> {
    const run = readChain.then(async () => {
      const result: ImportResult = { imported: [], failed: [] };
      for (const id of ids) (await readOne(id) ? result.imported : result.failed).push(id);
      if (result.imported.length > 0 && !disposed && deps.isActive()) deps.focusComposer();
      return result;
    });
    readChain = run.catch(() => undefined);
    return run;
  }

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },

    importFiles(files, source) {
      const carried = files.slice(0, IMPORT_LIMIT);
      const overflow = files.slice(IMPORT_LIMIT);
      const { intent, carriers } = takeCarriers(carried.length);
      if (carried.length === 0 || carriers.length === 0) return Promise.resolve({ imported: [], failed: files.map((file) => file.name) });

      const started = carriers.map(
        (carrier, index): IntakeImport<F> => ({
          media: carrying(carrier, carried[index] as F),
          file: carried[index] as F,
          phase: index === 0 ? 'loading' : 'queued',
          source,
          order: order++,
          message: '',
        }),
      );
      // Files beyond the carriers (none while seeds are kept full) are reported, not dropped silently.
      const uncarried = carried.slice(carriers.length).map((file) => file.name);
      const placeholders: IntakeImport<F>[] = [];
      if (overflow.length > 0) {
        const generation = takeGeneration();
        placeholders.push({
          media: { ...dormantSeed(conversationId, generation), name: plural(overflow.length), detail: 'Import capacity reached' },
          file: null,
          phase: 'failed',
          source,
          order: order++,
          message: INTAKE_MESSAGES.capacity,
        });
      }
      imports = [...imports.filter((entry) => entry !== intent), ...started, ...placeholders];
      publish();
      return enqueue(started.map((entry) => entry.media.id)).then((result) => ({
        imported: result.imported,
        failed: [...result.failed, ...uncarried, ...overflow.map((file) => file.name)],
      }));
    },

    importUnreadable(names, source) {
      const named = names.slice(0, IMPORT_LIMIT);
      const { intent, carriers } = takeCarriers(named.length);
      if (carriers.length === 0) return;
      const failed = carriers.map(
        (carrier, index): IntakeImport<F> => ({
          media: carrying(carrier, { name: named[index] as string, type: '', size: 0 }),
          file: null,
          phase: 'failed',
          source,
          order: order++,
          message: INTAKE_MESSAGES.gone,
        }),
      );
      imports = [...imports.filter((entry) => entry !== intent), ...failed];
      publish();
      if (deps.isActive() && failed[0]) deps.focusImport(failed[0].media.id);
    },

    retry(mediaId) {
      const entry = importOf(mediaId);
      if (!entry || entry.phase !== 'failed') return Promise.resolve({ imported: [], failed: [] });
      patchImport(mediaId, { phase: 'queued', message: '' });
      return enqueue([mediaId]);
    },

    remove(mediaId) {
      const entry = importOf(mediaId);
      if (!entry || entry.phase !== 'failed') return;
      imports = imports.filter((candidate) => candidate !== entry);
      publish();
    },

    beginDragIntent(types) {
      if (imports.some((entry) => entry.phase === 'intent')) return;
      const seed = seeds[0];
      if (!seed) return;
      seeds = seeds.slice(1);
      const image = types.some((type) => type.startsWith('image/'));
      imports = [
        ...imports,
        {
          media: { ...seed, name: image ? 'Release to inspect image' : 'Release to inspect file', detail: 'Ready at the import stage' },
          file: null,
          phase: 'intent',
          source: 'drop',
          order: order++,
          message: '',
        },
      ];
      publish();
    },

    cancelDragIntent() {
      const intent = imports.find((entry) => entry.phase === 'intent');
      if (!intent) return;
      imports = imports.filter((entry) => entry !== intent);
      seeds = [dormantSeed(conversationId, intent.media.generation ?? 0), ...seeds].slice(0, IMPORT_LIMIT);
      publish();
    },

    removeAttachment(mediaId) {
      const current = deps.draft.get();
      const index = current.findIndex((attachment) => attachment.id === mediaId);
      const media = current[index];
      if (!media) return null;
      deps.draft.set(current.filter((_, at) => at !== index));
      return graveyard.add(media, index);
    },

    undoRemoval(mediaId) {
      const entry = graveyard.take(mediaId);
      if (!entry) return false;
      const current = deps.draft.get();
      if (!current.some((attachment) => attachment.id === mediaId)) {
        const at = Math.min(entry.previousIndex, current.length);
        deps.draft.set([...current.slice(0, at), entry.media, ...current.slice(at)]);
      }
      if (deps.isActive()) deps.focusAttachment(mediaId);
      return true;
    },

    dispose() {
      disposed = true;
      graveyard.dispose();
      listeners.clear();
    },
  };
}
