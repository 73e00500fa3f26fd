import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MediaRef } from '../../model/media.ts';
import { attachmentBadge, attachmentFormat } from './formats.ts';
import { createIntake, INTAKE_MESSAGES, type DataUrlRead, type IntakeDeps, type IntakeFile, type IntakeReader, type SizeDecode } from './intake.ts';
import { attachmentStackHeight, mediaSize } from './media-size.ts';

beforeEach(() => void vi.useFakeTimers());
afterEach(() => void vi.useRealTimers());

const MB = 1024 * 1024;

interface TestFile extends IntakeFile {
  /** What the fake reader answers for this file. */
  read?: DataUrlRead;
  decode?: SizeDecode;
}

const image = (name: string, fields: Partial<TestFile> = {}): TestFile => ({ name, type: 'image/png', size: 2048, ...fields });
const doc = (name: string, type = ''): TestFile => ({ name, type, size: 512 });

/** A fake reader: the page's FileReader and image decoder replaced by answers each file carries. */
function fakeReader(): IntakeReader<TestFile> & { reads: string[] } {
  const reads: string[] = [];
  return {
    reads,
    readDataUrl: async (file) => {
      reads.push(file.name);
      return file.read ?? { ok: true, url: `data:image/png;base64,${file.name}` };
    },
    decodeSize: async (url) => (url.includes('unsized') ? { ok: true, width: 0, height: 40 } : { ok: true, width: 1200, height: 800 }),
  };
}

function setup(knownMediaIds: string[] = [], draft: MediaRef[] = []) {
  let attachments = draft;
  const focus: string[] = [];
  let active = true;
  const frames: (() => void)[] = [];
  const reader = fakeReader();
  const deps: IntakeDeps<TestFile> = {
    conversationId: 'C',
    knownMediaIds,
    reader,
    draft: { get: () => attachments, set: (next) => void (attachments = next) },
    nextFrame: (run) => void frames.push(run),
    timers: { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (handle) => clearTimeout(handle as number) },
    now: () => Date.now(),
    isActive: () => active,
    focusComposer: () => void focus.push('composer'),
    focusImport: (id) => void focus.push(`import ${id}`),
    focusAttachment: (id) => void focus.push(`attachment ${id}`),
  };
  const intake = createIntake(deps);
  /** Runs reads and display frames until nothing more is waiting. */
  const settle = async () => {
    for (let round = 0; round < 20; round++) {
      await vi.advanceTimersByTimeAsync(0);
      const waiting = frames.splice(0);
      for (const run of waiting) run();
    }
  };
  return {
    intake,
    reader,
    focus,
    settle,
    draft: () => attachments,
    setActive: (value: boolean) => void (active = value),
    phases: () => intake.getSnapshot().imports.map((entry) => `${entry.media.name}:${entry.phase}`),
  };
}

describe('attachment formats', () => {
  it.each([
    ['notes.tsv', 'delimited', 'CSV'],
    ['scan.heic', 'unknown', 'HEIC'],
    ['README', 'unknown', 'FILE'],
    ['trailing.', 'unknown', 'FILE'],
    ['Report.Final.PDF', 'pdf', 'PDF'],
    ['folder.v2/letter.docx', 'doc', 'DOCX'],
    ['labs.xlsm', 'sheet', 'XLSX'],
    ['events.ndjson', 'json', 'JSON'],
    ['setup.toml', 'code', 'CODE'],
    ['backup.tar', 'archive', 'ZIP'],
    ['movie.quicktime', 'unknown', 'QUICK'],
  ])('%s is %s with badge %s', (name, format, badge) => {
    expect(attachmentFormat(name)).toBe(format);
    expect(attachmentBadge(name)).toBe(badge);
  });
});

describe('media size', () => {
  it.each([
    // The worked example: 1200 by 800 at sqrt(144000 * 1.5) = 464.76, with the caption below.
    ['a 1200×800 image in a message', { type: 'image', intrinsicWidth: 1200, intrinsicHeight: 800 }, 'message', {}, { width: 465, height: 344 }],
    ['a tall image held by the maximum height', { type: 'image', intrinsicWidth: 400, intrinsicHeight: 2000 }, 'message', {}, { width: 112, height: 594 }],
    ['a caller limit lowers the width', { type: 'image', intrinsicWidth: 1200, intrinsicHeight: 800 }, 'message', { maxWidth: 300 }, { width: 300, height: 234 }],
    ['a label-sized document: 1.9 at rung 1, density 0.42', { type: 'file', format: 'text', rung: 1 }, 'message', {}, { width: 339, height: 178 }],
    ['a pdf cover', { type: 'file', format: 'pdf', rung: 1 }, 'message', {}, { width: 388, height: 204 }],
    ['textual content at rung 2', { type: 'file', format: 'markdown', rung: 2 }, 'message', {}, { width: 427, height: 263 }],
    ['a link without a size', { type: 'link' }, 'stage', {}, { width: 420, height: 220 }],
    ['a video in the library', { type: 'video' }, 'library', {}, { width: 202, height: 114 }],
  ] as const)('%s', (_, media, profile, limits, size) => {
    expect(mediaSize(media, profile, limits)).toEqual(size);
  });

  it('stacks attachments with 6 px between them', () => {
    const one = mediaSize({ type: 'image', intrinsicWidth: 1200, intrinsicHeight: 800 }, 'attachment').height;
    const two = mediaSize({ type: 'file', format: 'pdf' }, 'attachment').height;
    expect(attachmentStackHeight([{ type: 'image', intrinsicWidth: 1200, intrinsicHeight: 800 }, { type: 'file', format: 'pdf' }])).toBe(one + two + 6);
  });
});

describe('the intake', () => {
  it('numbers its seeds after the highest intake generation already in the conversation', async () => {
    const { intake, settle } = setup(['conversation-intake:C:6', 'conversation-intake:C:2', 'conversation-intake:D:40', 'conversation-intake:C:x', 'other']);
    expect(intake.getSnapshot().seeds.map((seed) => seed.generation)).toEqual([7, 8, 9, 10]);
    expect(intake.getSnapshot().nextGeneration).toBe(11);
    expect(intake.getSnapshot().seeds[0]).toEqual({
      id: 'conversation-intake:C:7', resourceId: 'conversation-intake:C', generation: 7, type: 'file', url: '',
      name: 'Ready for a file', detail: 'Dormant intake object', origin: 'local', kind: 'INTAKE',
    });
    const result = await Promise.all([intake.importFiles([doc('a.md'), doc('b.md')], 'picker'), settle()]);
    expect(result[0]).toEqual({ imported: ['conversation-intake:C:7', 'conversation-intake:C:8'], failed: [] });
    expect(intake.getSnapshot().seeds.map((seed) => seed.generation)).toEqual([9, 10, 11, 12]);
    expect(setup().intake.getSnapshot().seeds.map((seed) => seed.generation)).toEqual([0, 1, 2, 3]);
  });

  it('reads a picture into the draft, keeps a document unread, and focuses the composer', async () => {
    const { intake, settle, draft, reader, focus, phases } = setup([], [{ id: 'old', type: 'file', url: '', name: 'old.txt', detail: 'x', origin: 'local' }]);
    const running = intake.importFiles([image('photo.png'), doc('notes.tsv', 'text/tab-separated-values')], 'picker');
    expect(phases()).toEqual(['photo.png:loading', 'notes.tsv:queued']);
    expect(intake.getSnapshot().pending).toBe(true);
    await settle();
    await running;
    expect(intake.getSnapshot()).toMatchObject({ imports: [], pending: false });
    expect(reader.reads).toEqual(['photo.png']);
    expect(draft()).toEqual([
      expect.objectContaining({ id: 'old' }),
      {
        id: 'conversation-intake:C:0', resourceId: 'conversation-intake:C', generation: 0, type: 'image', url: 'data:image/png;base64,photo.png',
        name: 'photo.png', detail: 'Local image · not uploaded', origin: 'local', kind: 'IMAGE', intrinsicWidth: 1200, intrinsicHeight: 800,
      },
      {
        id: 'conversation-intake:C:1', resourceId: 'conversation-intake:C', generation: 1, type: 'file', url: '', name: 'notes.tsv',
        detail: 'Local document · not uploaded', origin: 'local', kind: 'CSV', format: 'delimited', rung: 1, facts: { bytes: 512 },
      },
    ]);
    expect(focus).toEqual(['composer']);
  });

  it('joins the draft only on the frame after committing', async () => {
    const { intake, draft, phases } = setup();
    void intake.importFiles([doc('a.pdf')], 'picker');
    await vi.advanceTimersByTimeAsync(0);
    expect(phases()).toEqual(['a.pdf:committing']);
    expect(draft()).toEqual([]);
  });

  it('takes four of six files and reports the other two in one capacity placeholder', async () => {
    const { intake, settle, draft } = setup();
    const files = ['1.md', '2.md', '3.md', '4.md', '5.md', '6.md'].map((name) => doc(name));
    const running = intake.importFiles(files, 'drop');
    const placeholder = intake.getSnapshot().imports.at(-1);
    expect(placeholder).toMatchObject({
      phase: 'failed',
      source: 'drop',
      message: 'Import up to four objects at once, then add the remaining files.',
      media: { id: 'conversation-intake:C:8', name: '2 more objects', detail: 'Import capacity reached' },
    });
    await settle();
    expect((await running).failed).toEqual(['5.md', '6.md']);
    expect(draft().map((entry) => entry.name)).toEqual(['1.md', '2.md', '3.md', '4.md']);
    expect(intake.getSnapshot().imports.map((entry) => entry.media.name)).toEqual(['2 more objects']);
  });

  it('names a single overflow file in the singular', () => {
    const { intake } = setup();
    void intake.importFiles(['1', '2', '3', '4', '5'].map((name) => doc(name)), 'picker');
    expect(intake.getSnapshot().imports.at(-1)?.media.name).toBe('1 more object');
  });

  it.each([
    ['a 9 MB image', image('big.jpg', { type: 'image/jpeg', size: 9 * MB }), INTAKE_MESSAGES.tooLarge],
    ['a file gone from the disk', image('moved.png', { read: { ok: false, reason: 'gone' } }), 'Choose the file again to retry this import.'],
    ['a read error', image('bad.png', { read: { ok: false, reason: 'error' } }), 'The file could not be read.'],
    ['a cancelled read', image('stop.png', { read: { ok: false, reason: 'abort' } }), 'File read cancelled'],
    ['an empty preview', image('empty.png', { read: { ok: true, url: '' } }), 'The image preview was empty.'],
    ['a picture without a width', image('unsized.png'), 'The image did not expose intrinsic dimensions.'],
  ])('%s fails on its own object with its message, focusing the row; Retry fails again', async (_, file, message) => {
    const { intake, settle, draft, focus } = setup();
    const running = intake.importFiles([file, doc('ok.txt')], 'picker');
    await settle();
    expect(await running).toEqual({ imported: ['conversation-intake:C:1'], failed: ['conversation-intake:C:0'] });
    expect(intake.getSnapshot().imports).toEqual([expect.objectContaining({ phase: 'failed', message, file })]);
    expect(draft().map((entry) => entry.name)).toEqual(['ok.txt']);
    expect(focus).toEqual(['import conversation-intake:C:0', 'composer']);

    const again = intake.retry('conversation-intake:C:0');
    expect(intake.getSnapshot().pending).toBe(true);
    await settle();
    expect(await again).toEqual({ imported: [], failed: ['conversation-intake:C:0'] });
    expect(intake.getSnapshot().imports).toEqual([expect.objectContaining({ phase: 'failed', message })]);
    intake.remove('conversation-intake:C:0');
    expect(intake.getSnapshot().imports).toEqual([]);
  });

  it('fails an undecodable picture and a reader that throws with their messages', async () => {
    const { intake, settle, reader } = setup();
    reader.decodeSize = async () => ({ ok: false });
    reader.readDataUrl = async (file) => {
      if (file.name === 'throws.png') throw new Error('boom');
      return { ok: true, url: 'data:x' };
    };
    void intake.importFiles([image('odd.png'), image('throws.png')], 'picker');
    await settle();
    expect(intake.getSnapshot().imports.map((entry) => entry.message)).toEqual(['The image dimensions could not be decoded.', 'Halvera could not read this file.']);
  });

  it('lands reads of a conversation no longer shown in its draft without moving the focus', async () => {
    const { intake, settle, draft, focus, setActive } = setup();
    const running = intake.importFiles([image('late.png'), image('big.png', { size: 9 * MB })], 'picker');
    setActive(false);
    await settle();
    await running;
    expect(draft().map((entry) => entry.name)).toEqual(['late.png']);
    expect(focus).toEqual([]);
  });

  it('turns the first seed into a drop intent and back, and a drop imports through it', async () => {
    const { intake, settle, draft } = setup();
    intake.beginDragIntent(['text/plain', 'image/png']);
    intake.beginDragIntent(['text/plain']);
    expect(intake.getSnapshot().imports).toEqual([
      expect.objectContaining({ phase: 'intent', media: expect.objectContaining({ id: 'conversation-intake:C:0', name: 'Release to inspect image', detail: 'Ready at the import stage' }) }),
    ]);
    expect(intake.getSnapshot().seeds.map((seed) => seed.generation)).toEqual([1, 2, 3]);
    expect(intake.getSnapshot().pending).toBe(false);
    intake.cancelDragIntent();
    expect(intake.getSnapshot().imports).toEqual([]);
    expect(intake.getSnapshot().seeds.map((seed) => seed.generation)).toEqual([0, 1, 2, 3]);
    expect(intake.getSnapshot().seeds[0]?.name).toBe('Ready for a file');

    intake.beginDragIntent(['Files']);
    expect(intake.getSnapshot().imports[0]?.media.name).toBe('Release to inspect file');
    const running = intake.importFiles([doc('a.md'), doc('b.md')], 'drop');
    await settle();
    expect((await running).imported).toEqual(['conversation-intake:C:0', 'conversation-intake:C:1']);
    expect(draft().map((entry) => entry.name)).toEqual(['a.md', 'b.md']);
    expect(intake.getSnapshot().seeds.map((seed) => seed.generation)).toEqual([2, 3, 4, 5]);
  });
});

describe('files dropped by name only', () => {
  it('stand in the intent and the seeds as failed objects asking for the file, and Retry asks again', async () => {
    const { intake, settle, draft, focus } = setup();
    intake.beginDragIntent(['text/uri-list']);
    intake.importUnreadable(['referral.txt', 'scan.png'], 'drop');
    const rows = intake.getSnapshot().imports;
    expect(rows.map((row) => [row.media.id, row.media.name, row.media.kind, row.phase, row.source, row.message])).toEqual([
      ['conversation-intake:C:0', 'referral.txt', 'TXT', 'failed', 'drop', 'Choose the file again to retry this import.'],
      ['conversation-intake:C:1', 'scan.png', 'PNG', 'failed', 'drop', 'Choose the file again to retry this import.'],
    ]);
    expect(focus).toEqual(['import conversation-intake:C:0']);
    expect(intake.getSnapshot().seeds.map((seed) => seed.generation)).toEqual([2, 3, 4, 5]);
    expect(intake.getSnapshot().pending).toBe(false);

    const again = intake.retry('conversation-intake:C:0');
    await settle();
    expect((await again).failed).toEqual(['conversation-intake:C:0']);
    expect(intake.getSnapshot().imports[0]).toMatchObject({ phase: 'failed', message: 'Choose the file again to retry this import.' });
    expect(draft()).toEqual([]);
  });
});

describe('draft attachment recovery', () => {
  const attached = (id: string): MediaRef => ({ id, type: 'file', url: '', name: `${id}.pdf`, detail: 'd', origin: 'local' });

  it('puts an undone removal back at its old place, or at the end when the draft got shorter', () => {
    const { intake, draft, focus } = setup([], ['a', 'b', 'c'].map(attached));
    expect(intake.removeAttachment('b')).toMatchObject({ previousIndex: 1, expiresAt: Date.now() + 8000 });
    expect(draft().map((entry) => entry.id)).toEqual(['a', 'c']);
    vi.advanceTimersByTime(7999);
    expect(intake.undoRemoval('b')).toBe(true);
    expect(draft().map((entry) => entry.id)).toEqual(['a', 'b', 'c']);
    expect(focus).toEqual(['attachment b']);

    intake.removeAttachment('c');
    intake.removeAttachment('a');
    intake.removeAttachment('b');
    intake.undoRemoval('c');
    expect(draft().map((entry) => entry.id)).toEqual(['c']);
    expect(intake.removeAttachment('missing')).toBeNull();
  });

  it('drops expired entries 20 ms after the earliest expiry, and an expired one cannot come back', () => {
    const { intake, draft } = setup([], ['a', 'b'].map(attached));
    intake.removeAttachment('a');
    vi.advanceTimersByTime(1000);
    intake.removeAttachment('b');
    vi.advanceTimersByTime(7000 + 19);
    expect(intake.getSnapshot().graveyard.map((entry) => entry.media.id)).toEqual(['a', 'b']);
    vi.advanceTimersByTime(1);
    expect(intake.getSnapshot().graveyard.map((entry) => entry.media.id)).toEqual(['b']);
    vi.advanceTimersByTime(1000);
    expect(intake.getSnapshot().graveyard).toEqual([]);
    expect(intake.undoRemoval('b')).toBe(false);
    expect(draft()).toEqual([]);
  });
});
