// The smallest complete item, for the board and conversation tests.
import type { VerevuruzItem } from '../model/workspace.ts';

export function card(id: string, workspaceId: string, fields: Partial<VerevuruzItem> = {}): VerevuruzItem {
  return {
    id,
    workspaceId,
    type: 'text',
    name: id,
    title: id,
    content: '',
    description: '',
    createdAt: '2026-01-01T00:00:00.000Z',
    ...fields,
  };
}
