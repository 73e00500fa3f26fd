// Small item builders shared by the turn model's tests.
import type { MediaRef, VerevuruzItem } from '../../boards/workspace.ts';
import type { Block } from './turn.ts';

export function textItem(fields: Partial<VerevuruzItem> & { id: string }): VerevuruzItem {
  return {
    workspaceId: 'chat-test',
    type: 'text',
    name: '',
    title: '',
    content: '',
    description: '',
    createdAt: '2026-01-01T00:00:00.000Z',
    ...fields,
  };
}

export function media(id: string, name = `${id}.png`): MediaRef {
  return { id, type: 'image', url: `blob:${id}`, name, detail: 'a picture', origin: 'local' };
}

export const text = (id: string, value: string): Block => ({ id, type: 'text', text: value });
export const mediaBlock = (id: string, ref: MediaRef = media(id)): Block => ({ id, type: 'media', media: ref });

export function counterIds(prefix = 'id'): () => string {
  let n = 0;
  return () => `${prefix}-${n++}`;
}
