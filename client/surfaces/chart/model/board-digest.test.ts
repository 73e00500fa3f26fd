import { describe, expect, it } from 'vitest';
import type { VerevuruzItem, Workspace } from '../../../model/workspace.ts';
import { boardDigest, compositionMode, compositionRows, nextGrouping, type BoardFacts } from './board-digest.ts';
import { chartSections } from './tiles.ts';

const board: Workspace = { id: 'board-1', name: 'Sleep', color: '#64748b', kind: 'board' };
const home: Workspace = { id: 'ws-default', name: 'Halvera One', color: '#64748b', kind: 'board' };
const chat: Workspace = { id: 'chat-1', name: 'Check-in', color: '#64748b', kind: 'conversation' };

function card(id: string, fields: Partial<VerevuruzItem> = {}): VerevuruzItem {
  return { id, workspaceId: 'board-1', type: 'text', name: id, title: id, content: '', description: '', createdAt: '2027-01-01T10:00:00.000Z', ...fields };
}

const facts = (items: VerevuruzItem[], over: Partial<BoardFacts> = {}): BoardFacts => ({ board, workspaces: [home, board, chat], items, events: [], storeState: 'development', ...over });
const tileIds = (f: BoardFacts) => chartSections(boardDigest(f)).flatMap((section) => section.tiles.map((tile) => `${tile.id} ${tile.cols}x${tile.rows}`));

describe('the board digest', () => {
  it('a board with only "noted" cards shows its composition headed BY STATUS with one row', () => {
    const digest = boardDigest(facts([card('a'), card('b', { status: 'noted' }), card('gone', { deletedAt: '2027-01-02T00:00:00Z' })]));
    expect(digest.cards).toBe(2);
    expect(compositionMode(digest)).toBe('status');
    expect(compositionRows(digest)).toEqual([{ key: 'noted', label: 'NOTED', color: '#a1a1aa', count: 2 }]);
    expect(tileIds(facts([card('a')]))).toEqual(['vitals 2x1', 'composition 2x1', 'store 2x1', 'records 2x1', 'actions 4x1']);
  });

  it('counts by the board grouping, largest first; files and widgets with the notes, a missing feeling as 2', () => {
    const items = [
      card('a', { type: 'image', feeling: 4, tags: ['sleep', 'mood'] }),
      card('b', { type: 'file', tags: ['sleep'] }),
      card('c', { type: 'widget' }),
      card('d', { type: 'link', status: 'resolved', feeling: 1 }),
      card('e', { type: 'video', status: 'to-discuss', createdAt: '2027-01-05T10:00:00.000Z' }),
    ];
    const byType = boardDigest(facts(items, { board: { ...board, library: { groupingMode: 'type', labelOverrides: {}, viewerMode: 'dr' } } }));
    expect(compositionRows(byType).map((row) => `${row.label} ${row.count}`)).toEqual(['NOTES 2', 'IMAGES 1', 'VIDEOS 1', 'LINKS 1']);
    expect(byType.viewerMode).toBe('dr');
    expect(byType.byFeeling.map((row) => `${row.label} ${row.count}`)).toEqual(['2 3', '1 1', '4 1']);
    expect(byType.byTag.map((row) => `${row.label} ${row.count}`)).toEqual(['sleep 2', 'mood 1']);
    expect(byType.activity.bins).toEqual([4, 0, 0, 0, 1]);
    // Four kinds and a spread of days make the tall tiles; date grouping counts by status.
    expect(tileIds(facts(items, { board: { ...board, library: { groupingMode: 'type', labelOverrides: {}, viewerMode: 'pemby' } } }))).toEqual(['vitals 2x2', 'composition 2x2', 'tags 2x1', 'store 2x1', 'records 2x1', 'actions 4x1']);
    const byDate = boardDigest(facts(items, { board: { ...board, library: { groupingMode: 'date', labelOverrides: {}, viewerMode: 'pemby' } } }));
    expect(compositionMode(byDate)).toBe('status');
  });

  it('the Library home lists the loose cards and the media sent in conversations, and cannot be deleted', () => {
    const media = { id: 'm1', type: 'image' as const, url: '/x.jpg', name: 'x.jpg', detail: '', origin: 'local' as const };
    const items = [
      card('loose', { workspaceId: 'ws-default' }),
      card('on-board'),
      card('turn', { workspaceId: 'chat-1', turnId: 'turn', blocks: [{ id: 'b', type: 'media', media }] }),
      card('widget', { workspaceId: 'ws-default', type: 'widget' }),
    ];
    const digest = boardDigest(facts(items, { board: home }));
    expect(digest).toMatchObject({ name: 'Library', home: true, cards: 2, media: [media] });
    expect(digest.byType.map((row) => `${row.label} ${row.count}`)).toEqual(['NOTES 1', 'IMAGES 1']);
  });

  it('GROUP cycles status, type, date and feeling', () => {
    expect(['status', 'type', 'date', 'feeling'].map((mode) => nextGrouping(mode as never))).toEqual(['type', 'date', 'feeling', 'status']);
  });
});
