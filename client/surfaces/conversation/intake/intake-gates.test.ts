import { describe, expect, it } from 'vitest';
import type { IntakeImport } from '../../../boards/intake/index.ts';
import { attachMenuPhase, attachPickStatus, pickStart } from './attach-source.ts';
import { dragEntered, dragLeft, dropped, type DragCount } from './drop-gate.ts';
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
  type Event = ['enter', SceneOwnerName, string[]] | ['leave'] | ['drop', SceneOwnerName, number];
  const run = (events: Event[]) => {
    const count: DragCount = { depth: 0 };
    return events.map((event) =>
      event[0] === 'enter' ? dragEntered(count, event[1], event[2]).kind : event[0] === 'leave' ? dragLeft(count).kind : dropped(count, event[1], event[2]).kind,
    );
  };

  it.each<[string, Event[], string[]]>([
    ['moving between children neither begins twice nor cancels', [['enter', 'rest', ['Files']], ['enter', 'rest', ['Files']], ['leave'], ['leave']], ['begin', 'none', 'none', 'cancel']],
    ['a drop with files imports', [['enter', 'search', ['Files']], ['drop', 'search', 2]], ['begin', 'import']],
    ['a drop without files cancels', [['enter', 'rest', ['text/uri-list']], ['drop', 'rest', 0]], ['begin', 'cancel']],
    ['an import being read still takes a drop', [['enter', 'media-import', ['Files']], ['drop', 'media-import', 1]], ['none', 'import']],
    ['an open persona chooser refuses both', [['enter', 'model-selection', ['Files']], ['drop', 'model-selection', 1]], ['none', 'cancel']],
    ['text dragged within the page is no intent', [['enter', 'rest', ['text/plain']]], ['none']],
    ['a drop resets the count for the next drag', [['enter', 'rest', ['Files']], ['enter', 'rest', ['Files']], ['drop', 'rest', 1], ['enter', 'rest', ['Files']]], ['begin', 'none', 'import', 'begin']],
  ])('%s', (_, events, steps) => {
    expect(run(events)).toEqual(steps);
  });
});
