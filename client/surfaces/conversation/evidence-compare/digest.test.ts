import { describe, expect, it } from 'vitest';
import type { ConversationObject } from '../../../conversation/turns/projection.ts';
import { projectTurnItem } from '../../../conversation/turns/projection.ts';
import type { EvidenceSource, VerevuruzItem } from '../../../model/workspace.ts';
import { canCompare, comparingText, comparisonDigest, compareLabel, differencesText, agreementText, selectedSources, selectionKey } from './digest.ts';
import { createThreadSelection } from './selection.ts';

const source = (id: string, fields: Partial<EvidenceSource> = {}): EvidenceSource => ({
  id,
  name: `${id}.pdf`,
  lifecycle: 'ready',
  mediaType: 'application/pdf',
  locators: [{ id: `${id}-l1`, page: 1 }],
  ...fields,
});

/** A user turn with an attached file and, when given, the evidence source extracted from it. */
function turn(id: string, sequence: number, evidence?: EvidenceSource): VerevuruzItem {
  return {
    id,
    workspaceId: 'chat-x',
    type: 'text',
    name: id,
    title: id,
    content: `About ${id}`,
    description: '',
    createdAt: '2027-01-02T08:00:00.000Z',
    turnId: id,
    sequence,
    authorRole: 'patient',
    blocks: [
      { id: `${id}-text-0`, type: 'text', text: `About ${id}` },
      { id: `${id}-media`, type: 'media', media: { id: `${id}-m`, type: 'file', url: '', name: `${id}.pdf`, detail: 'PDF' } },
    ],
    ...(evidence ? { evidenceSource: evidence } : {}),
  } as VerevuruzItem;
}

const thread = (...items: VerevuruzItem[]): ConversationObject[] => items.flatMap(projectTurnItem);
const keysOf = (objects: ConversationObject[], ...ids: string[]) =>
  new Set(objects.filter((object) => ids.includes(object.conversationProjection.parentTurnId)).map(selectionKey));

describe('the evidence comparison digest', () => {
  it('compares each selected source once, in thread order, at most four, and needs two ready ones', () => {
    const objects = thread(
      turn('a', 1, source('s1')),
      turn('b', 2, source('s2', { lifecycle: 'extracting' })),
      turn('c', 3),
      turn('d', 4, source('s1')),
      turn('e', 5, source('s3')),
      turn('f', 6, source('s4')),
      turn('g', 7, source('s5')),
    );
    // Each turn projects into its media and its text, both carrying the source: one source each.
    expect(objects.filter((object) => object.evidenceSource?.id === 's1')).toHaveLength(4);

    const one = selectedSources(objects, keysOf(objects, 'a', 'b', 'c'));
    expect(one.compared.map((s) => s.id)).toEqual(['s1', 's2']);
    expect(one.ready).toBe(1);
    expect(canCompare(one)).toBe(false);

    const many = selectedSources(objects, keysOf(objects, 'g', 'e', 'd', 'b', 'a', 'f'));
    expect(many.compared.map((s) => s.id)).toEqual(['s1', 's2', 's3', 's4']);
    expect(many.ready).toBe(4);
    expect(canCompare(many)).toBe(true);
    expect(compareLabel(many.compared.length)).toBe('Compare 4 sources');
  });

  it('reports agreement, distinct media types and sources without locators', () => {
    const ready = comparisonDigest([source('s1'), source('s2', { mediaType: 'Application/PDF ' })]);
    expect(ready).toEqual({ count: 2, allReady: true, mediaTypes: 1, withoutLocators: 0 });
    expect(comparingText(ready.count)).toBe('Comparing 2 immutable sources');
    expect(agreementText(ready.allReady)).toBe('all extractions ready');

    // Stored sources are only checked for their id: missing fields count as what they are.
    const mixed = comparisonDigest([
      source('s1'),
      source('s2', { mediaType: 'image/png', locators: [] }),
      { id: 's3', lifecycle: 'extracting' } as unknown as EvidenceSource,
    ]);
    expect(mixed).toEqual({ count: 3, allReady: false, mediaTypes: 3, withoutLocators: 2 });
    expect(agreementText(mixed.allReady)).toBe('extraction states differ');
    expect(differencesText(mixed)).toBe('· Differences: 3 media type(s) · Missing: 2 without locators');
  });
});

describe('the thread selection', () => {
  it('offers one control per item with a source, drops items that leave the thread and notifies on change only', () => {
    const objects = thread(turn('a', 1, source('s1')), turn('b', 2), turn('c', 3, source('s2')));
    const selection = createThreadSelection();
    let notified = 0;
    selection.subscribe(() => (notified += 1));
    selection.setObjects(objects);
    const owners = objects.filter((object) => selection.offersControl(object.id));
    expect(owners.map((object) => object.conversationProjection.kind)).toEqual(['media', 'media']);
    expect([selection.selectable('a'), selection.selectable('b'), selection.selectable('c')]).toEqual([true, false, true]);

    selection.toggle('c');
    selection.toggle('a');
    expect(selection.getSnapshot()).toEqual(['c', 'a']);
    const before = notified;
    selection.setObjects(objects);
    expect(notified).toBe(before);

    selection.setObjects(thread(turn('a', 1, source('s1')), turn('b', 2)));
    expect(selection.getSnapshot()).toEqual(['a']);
    selection.toggle('a');
    selection.clear();
    expect(selection.getSnapshot()).toEqual([]);
  });
});
