// Small item builders shared by the turn model's tests.
import { card } from '../../boards/fixtures.test-support.ts';
import type { MediaRef } from '../../model/media.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { Block } from '../../model/turn.ts';

/** A conversation item with an empty name and title unless given. */
export function textItem(fields: Partial<VerevuruzItem> & { id: string }): VerevuruzItem {
  return card(fields.id, 'chat-test', { name: '', title: '', ...fields });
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
