// A conversation whose turns carry evidence sources, for the comparison's suites: written to the
// page's on-device database and read back as a start reads it, then put on the board.
import type { Page } from 'playwright-core';
import type { ConversationPages } from './conversation-page.ts';

export const CONVERSATION = 'chat-evidence';
const conversation = { id: CONVERSATION, name: 'Lab results review', color: '#4d9ca3', kind: 'conversation', participants: [] };

function evidenceTurn(id: string, sequence: number, text: string, media: { name: string; type: 'file' | 'image'; url: string; detail: string }, source: Record<string, unknown>) {
  return {
    id,
    workspaceId: CONVERSATION,
    type: 'text',
    name: 'Your message',
    title: text,
    content: text,
    description: '',
    createdAt: new Date(Date.UTC(2027, 0, 2, 8, sequence)).toISOString(),
    turnId: id,
    sequence,
    lifecycle: 'stored',
    authorRole: 'patient',
    parentTurnId: null,
    blocks: [
      { id: `${id}-media`, type: 'media', media: { id: `${id}-m`, origin: 'local', ...media } },
      { id: `${id}-text-0`, type: 'text', text },
    ],
    evidenceSource: source,
  };
}

export const evidenceItems = [
  evidenceTurn('turn-evidence-cbc', 1, 'The blood count from March.', { name: 'CBC panel — March.pdf', type: 'file', url: '', detail: 'PDF · 2 pages' }, {
    id: 'src-cbc',
    name: 'CBC panel — March',
    lifecycle: 'ready',
    mediaType: 'application/pdf',
    locators: [{ id: 'loc-cbc-1', page: 1 }, { id: 'loc-cbc-2', page: 2 }],
  }),
  evidenceTurn('turn-evidence-label', 2, 'And the label of the new tablets.', { name: 'Medication label.jpg', type: 'image', url: '/conversation-medication.jpg', detail: 'JPG' }, {
    id: 'src-label',
    name: 'Medication label',
    lifecycle: 'ready',
    mediaType: 'image/jpeg',
    locators: [{ id: 'loc-label-1', bbox: { left: 0.2, top: 0.3, width: 0.4, height: 0.2 } }],
  }),
  evidenceTurn('turn-evidence-letter', 3, 'The clinic letter is still being read.', { name: 'Clinic letter.txt', type: 'file', url: '', detail: 'TXT' }, {
    id: 'src-letter',
    name: 'Clinic letter',
    lifecycle: 'extracting',
    mediaType: 'text/plain',
    locators: [],
  }),
];

/** Opens the conversation, then puts its evidence turns on the board as the store gave them back. */
export async function openEvidenceConversation(pages: ConversationPages, viewport = { width: 1280, height: 800 }, scheme: 'light' | 'dark' = 'light'): Promise<Page> {
  const page = await pages.open({ conversationId: CONVERSATION, workspaces: [conversation], inset: 229 }, viewport, scheme);
  await page.evaluate(
    async ({ items, workspace }) => {
      const w = window as unknown as {
        conversationHarness: { throughStore(items: unknown[], workspaces: unknown[]): Promise<unknown[]> };
        surface: { board: { getSnapshot(): { items: unknown[] }; setItems(items: unknown[]): void } };
      };
      const stored = await w.conversationHarness.throughStore(items, [workspace]);
      if (stored.length !== items.length) throw new Error(`the store gave back ${stored.length} of ${items.length} items`);
      w.surface.board.setItems([...w.surface.board.getSnapshot().items, ...stored]);
    },
    { items: evidenceItems, workspace: conversation },
  );
  await page.getByRole('article', { name: 'Your message' }).nth(2).waitFor();
  return page;
}

