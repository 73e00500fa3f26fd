import { describe, expect, it } from 'vitest';
import { card } from '../../../boards/fixtures.test-support.ts';
import type { VerevuruzItem } from '../../../model/workspace.ts';
import { cachedProjection, threadObjects } from './thread-items.ts';

const user = (id: string, sequence: number, fields: Partial<VerevuruzItem> = {}) =>
  card(id, 'c', { turnId: id, sequence, authorRole: 'patient', blocks: [{ id: `${id}-t`, type: 'text', text: `message ${id}` }], ...fields });

describe('the objects the thread draws', () => {
  it('are the conversation own turns in order, without parked widgets and templates', () => {
    const objects = threadObjects(
      [user('u2', 3), user('u1', 1), card('w', 'c', { isIdle: true }), card('t', 'c', { isTemplate: true }), user('x', 2, { workspaceId: 'other' })],
      'c',
    );
    expect(objects.map((object) => object.id)).toEqual(['u1', 'u2']);
  });

  it('stay the same objects for items that did not change, so only the changed row redraws', () => {
    const project = cachedProjection();
    const items = [user('u1', 1), user('u2', 2)];
    const first = threadObjects(items, 'c', null, project);
    const second = threadObjects([items[0]!, { ...items[1]!, content: 'changed' }], 'c', null, project);
    expect(second[0]).toBe(first[0]);
    expect(second[1]).not.toBe(first[1]);
  });
});
