import { describe, expect, it } from 'vitest';
import type { IntakeImport } from '../../../boards/intake/index.ts';
import { attachMenuPhase, attachPickStatus, pickStart } from './attach-source.ts';
import { dragEntered, dragLeft, droppedFileNames, dropped, type DragCount } from './drop-gate.ts';
import type { SceneOwnerName } from '../model/scene-owner.ts';

const entry = (name: string, phase: IntakeImport['phase'], order: number, source: IntakeImport['source'] = 'picker', message = ''): IntakeImport => ({
  media: { id: name, type: 'file', url: '', name, detail: '', origin: 'local' },
  file: null,
  phase,
  source,
  order,
  message,
});

describe('the attach menu during a pick', () => {
  const earlier = entry('old.png', 'failed', 0, 'picker', 'The file could not be read.');
  it.each([
    ['nothing picked yet', [earlier], null, { kind: 'none' }, 'engaged'],
    ['the file being read, not the one queued', [earlier, entry('b.pdf', 'queued', 2), entry('a.png', 'loading', 1)], 1, { kind: 'reading', name: 'a.png' }, 'committing'],
    ['a dropped file is not the pick', [entry('drop.png', 'loading', 1, 'drop')], 1, { kind: 'done' }, 'engaged'],
    ['the first failure once reading is over', [earlier, entry('x.png', 'failed', 1, 'picker', 'The image preview was empty.')], 1, { kind: 'failed', name: 'x.png', message: 'The image preview was empty.' }, 'failed'],
    ['an earlier failure is not this pick', [earlier], 1, { kind: 'done' }, 'engaged'],
  ] as const)('%s', (_, imports, from, status, phase) => {
    expect(attachPickStatus(imports, from)).toEqual(status);
    expect(attachMenuPhase(true, true, attachPickStatus(imports, from))).toBe(phase);
  });

  it('enters before it settles, and a pick starts after every import there is', () => {
    expect(attachMenuPhase(true, false, { kind: 'none' })).toBe('entering');
    expect(attachMenuPhase(false, true, { kind: 'reading', name: 'a' })).toBe('closed');
    expect(pickStart([entry('a', 'failed', 4), entry('b', 'failed', 2)])).toBe(5);
    expect(pickStart([])).toBe(0);
  });
});

describe('files dragged over the conversation', () => {
  type Event = ['enter', SceneOwnerName, string[]] | ['leave'] | ['drop', SceneOwnerName, number, number?];
  const run = (events: Event[]) => {
    const count: DragCount = { depth: 0 };
    return events.map((event) =>
      event[0] === 'enter' ? dragEntered(count, event[1], event[2]).kind : event[0] === 'leave' ? dragLeft(count).kind : dropped(count, event[1], event[2], event[3]).kind,
    );
  };

  it.each<[string, Event[], string[]]>([
    ['moving between children neither begins twice nor cancels', [['enter', 'rest', ['Files']], ['enter', 'rest', ['Files']], ['leave'], ['leave']], ['begin', 'none', 'none', 'cancel']],
    ['a drop with files imports', [['enter', 'search', ['Files']], ['drop', 'search', 2]], ['begin', 'import']],
    ['a drop without files cancels', [['enter', 'rest', ['text/uri-list']], ['drop', 'rest', 0]], ['begin', 'cancel']],
    ['a drop naming local files it does not bring is unreadable', [['enter', 'rest', ['text/uri-list']], ['drop', 'rest', 0, 2]], ['begin', 'unreadable']],
    ['an unreadable drop under a refusing owner cancels', [['enter', 'model-selection', ['text/uri-list']], ['drop', 'model-selection', 0, 1]], ['none', 'cancel']],
    ['an import being read still takes a drop', [['enter', 'media-import', ['Files']], ['drop', 'media-import', 1]], ['none', 'import']],
    ['an open persona chooser refuses both', [['enter', 'model-selection', ['Files']], ['drop', 'model-selection', 1]], ['none', 'cancel']],
    ['text dragged within the page is no intent', [['enter', 'rest', ['text/plain']]], ['none']],
    ['a drop resets the count for the next drag', [['enter', 'rest', ['Files']], ['enter', 'rest', ['Files']], ['drop', 'rest', 1], ['enter', 'rest', ['Files']]], ['begin', 'none', 'import', 'begin']],
  ])('%s', (_, events, steps) => {
    expect(run(events)).toEqual(steps);
  });

  it.each<[string, string, string, string[]]>([
    ['a file manager\'s list, with a comment and a line break pair', '# dragged\r\nfile:///home/ana/referral%20letter.txt\r\nfile:///tmp/scan.png\r\n', '', ['referral letter.txt', 'scan.png']],
    ['web addresses and folders ending in a slash', 'https://example.org/a.pdf\nfile:///home/ana/notes/\n', '', ['notes']],
    ['a broken escape is kept as written', 'file:///tmp/100%.txt', '', ['100%.txt']],
    ['the link WebKitGTK hands over instead of a list', '', '<a style="color: rgb(0, 0, 0);">file:///tmp/probe/referral-letter.txt</a>', ['referral-letter.txt']],
    ['a list wins over the link, and a name comes once', 'file:///tmp/a.txt\nfile:///tmp/a.txt', '<a>file:///tmp/b.txt</a>', ['a.txt']],
    ['nothing named', '', '<b>plain text</b>', []],
  ])('names the dropped local files: %s', (_, list, html, names) => {
    expect(droppedFileNames(list, html)).toEqual(names);
  });
});
