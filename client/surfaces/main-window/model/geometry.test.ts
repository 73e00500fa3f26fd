import { describe, expect, it } from 'vitest';
import { cellAt, columnCard, compactTest, conversationFrame, deckColumn, frameInset, layoutFor, splitTiles, windowGeometry } from './geometry.ts';
import { atListEdge, foldedHeaderGrid, foldProgress, headerGrid, libraryListLayout, listTopPad, nextHeaderFolded } from './sidebar-layout.ts';
import { barLimit, miniatureBars } from './miniature.ts';

describe('window geometry', () => {
  it.each([
    // W, H, stage, rail width, rail height, rail radius, dock card, panel, dock width, sliver
    [900, 700, 540, 410, 273.333, 37, 189, 209, 229, 28],
    [600, 700, 540, 410, 273.333, 37, 189, 209, 229, 28],
    [1280, 800, 560, 426, 284, 38, 196, 216, 236, 28],
    // A tiny window: the stage and the cards stop at their floors.
    [300, 300, 248, 220, 146.667, 28, 101, 121, 141, 28],
  ])('%i by %i: stage %i, rail card %i by %f, dock card %i, panel %i, dock width %i, sliver %i', (W, H, stage, railW, railH, radius, dock, panel, dockWidth, sliver) => {
    const g = windowGeometry({ width: W, height: H });
    expect(g.stage).toBe(stage);
    expect(g.rail.width).toBe(railW);
    expect(g.rail.height).toBeCloseTo(railH, 2);
    expect(g.rail.stride).toBeCloseTo(railH + 28, 2);
    expect(g.rail.radius).toBe(radius);
    expect(g.dock.card.width).toBe(dock);
    expect(g.dock.card.height).toBeCloseTo(dock / 1.5, 5);
    expect(g.dock.card.stride).toBeCloseTo(g.rail.stride * (dock / railW), 5);
    expect(g.dock.panelWidth).toBe(panel);
    expect(g.dock.dockWidth).toBe(dockWidth);
    expect(g.dock.sliver).toBe(sliver);
  });

  it('a tucked card shrinks to 0.55 of a dock card with its centre off the left edge', () => {
    const { dock, rail } = windowGeometry({ width: 900, height: 700 });
    expect(dock.collapsedScale).toBeCloseTo(104 / 410, 6);
    expect(dock.collapsedCentreX).toBeCloseTo(-52, 6);
    expect(dock.collapsedCentreX + (rail.width * dock.collapsedScale) / 2).toBeCloseTo(0, 6);
  });

  it.each([
    [900, 700, 320, false],
    [600, 700, 161, true],
    // 601 is still a wide window (pad 32): f = 601 - 64 - 229 = 308, m = 144, round(175.68) = 176.
    [601, 700, 138, true],
    [729, 700, 216, false],
    [728, 700, 215, true],
  ])('the compact test at %i by %i: column width %i, compact %s', (W, H, column, compact) => {
    const g = windowGeometry({ width: W, height: H });
    expect(compactTest(g.window, g.dock.dockWidth)).toMatchObject({ columnWidth: column, compact });
    expect(g.compact.compact).toBe(compact);
  });

  it('column layout holds when chosen or when the window is compact', () => {
    expect([layoutFor('dock', false), layoutFor('dock', true), layoutFor('column', false)]).toEqual(['dock', 'column', 'column']);
  });

  it.each([
    ['sidebar', 229, { x: 229, y: 10, width: 661, height: 680 }],
    ['tucked', 24, { x: 24, y: 10, width: 866, height: 680 }],
    ['column', 0, { x: 0, y: 10, width: 890, height: 680 }],
    ['media-library', 0, { x: 0, y: 10, width: 890, height: 680 }],
  ] as const)('the frame with the inset for %s', (cause, inset, rect) => {
    expect(frameInset(cause, 229)).toBe(inset);
    expect(conversationFrame({ width: 900, height: 700 }, inset)).toEqual({ ...rect, radius: 34 });
  });

  it('the frame never has a negative size', () => {
    expect(conversationFrame({ width: 100, height: 10 }, 229)).toMatchObject({ width: 0, height: 0 });
  });

  it.each([
    // W, H, card height, width, page height, stride, radius
    [900, 700, 210, 270, 820, 246, 28],
    [600, 400, 160, 240, 640, 256, 28],
    [1400, 1200, 320, 373.333, 1320, 352, 35],
  ])('a column card at %i by %i is %i high', (W, H, height, width, page, stride, radius) => {
    const card = columnCard({ width: W, height: H });
    expect(card.height).toBe(height);
    expect(card.width).toBeCloseTo(width, 2);
    expect(card.pageHeight).toBe(page);
    expect(card.stride).toBeCloseTo(stride, 5);
    expect(card.radius).toBe(radius);
    expect(card.x + card.width / 2).toBeCloseTo(W / 2, 6);
  });

  it.each([
    [2, [{ x: 24, y: 24, width: 414, height: 652 }, { x: 462, y: 24, width: 414, height: 652 }]],
    [
      3,
      [
        { x: 24, y: 24, width: 414, height: 314 },
        { x: 462, y: 24, width: 414, height: 314 },
        { x: 24, y: 362, width: 414, height: 314 },
      ],
    ],
    [1, [{ x: 24, y: 24, width: 414, height: 652 }, { x: 462, y: 24, width: 414, height: 652 }]],
  ])('%i tiles in a 900 by 700 window', (count, tiles) => {
    expect(splitTiles(count, { width: 900, height: 700 })).toEqual(tiles);
  });

  it('four tiles fill the 2 by 2 grid row by row, and a point finds its cell', () => {
    const cells = splitTiles(7, { width: 900, height: 700 });
    expect(cells).toHaveLength(4);
    expect(cells[3]).toEqual({ x: 462, y: 362, width: 414, height: 314 });
    expect([cellAt(cells, 30, 30), cellAt(cells, 800, 600), cellAt(cells, 455, 30)]).toEqual([0, 3, null]);
  });

  it.each([
    [900, 280, 224],
    [1280, 384, 300],
    [2000, 420, 300],
  ])('the deck column beside tiles in a %i-wide window is %i wide with %i-wide cards', (W, width, card) => {
    const column = deckColumn({ width: W, height: 700 });
    expect(column.width).toBe(width);
    expect(column.card).toMatchObject({ width: card, height: card * 1.5, stride: card * 1.5 + 28, radius: 28 });
    expect(column.cardX).toBe((width - card) / 2);
  });
});

describe('the sidebar header', () => {
  it('unfolded over a 189 px column: two full rows and a row of three units', () => {
    const grid = headerGrid(189);
    expect(grid.unit).toBe(56);
    expect(grid.boxes['tab-switch']).toEqual({ x: 0.5, y: 10, width: 188, height: 56 });
    expect(grid.boxes['new-conversation']).toEqual({ x: 0.5, y: 76, width: 188, height: 56 });
    expect([grid.boxes.browse, grid.boxes.settings, grid.boxes.theme].map((box) => [box.x, box.y, box.width])).toEqual([
      [0.5, 142, 56],
      [66.5, 142, 56],
      [132.5, 142, 56],
    ]);
    expect(grid.height).toBe(198);
    expect(listTopPad(189)).toBe(208);
  });

  it('folded into one row: unit 26, full controls 1.6 units, row at 14', () => {
    const grid = foldedHeaderGrid(189);
    expect(grid.unit).toBe(26);
    const widths = ['tab-switch', 'new-conversation', 'browse', 'settings', 'theme'].map((c) => grid.boxes[c as 'browse'].width);
    expect(widths).toEqual([41.6, 41.6, 26, 26, 26]);
    expect(grid.boxes['tab-switch'].y).toBe(14);
    const last = grid.boxes.theme;
    expect(grid.boxes['tab-switch'].x).toBeCloseTo(189 - (last.x + last.width), 6);
  });

  it('a narrow column folds to no less than 22 px units', () => {
    expect(foldedHeaderGrid(88).unit).toBe(22);
  });

  it.each([
    // scroll steps, folded after each
    ['folds only once progress reaches 0.62', [0, 100, 143, 144], [false, false, false, true]],
    ['stays folded above 0.3 and unfolds at 0.3', [144, 100, 81, 80], [true, true, true, false]],
    ['a rest between the marks keeps what it was', [200, 110, 130, 110], [true, true, true, true]],
  ])('header fold %s', (_name, scrolls, folded) => {
    let state = false;
    const seen = scrolls.map((scroll) => (state = nextHeaderFolded(state, foldProgress(scroll))));
    expect(seen).toEqual(folded);
  });

  it.each([
    // top, bottom of a card in a 780 px list under a 208 px header
    ['starting right below the header', 208, 334, false],
    ['reaching under the header', 180, 306, true],
    ['ending 32 px above the foot', 600, 748, false],
    ['reaching into the last 32 px', 640, 766, true],
  ])('a card %s fades: %s', (_name, top, bottom, edge) => {
    expect(atListEdge(top, bottom, 208, 780)).toBe(edge);
  });

  it('library board cards: panel width less 20, at least 64 high, 14 apart from 8, then "New board"', () => {
    const layout = libraryListLayout(209, 3);
    expect(layout.card).toEqual({ width: 189, height: 126 });
    expect(layout.tops).toEqual([8, 148, 288]);
    expect(layout.newBoardTop).toBe(428);
    expect(libraryListLayout(100, 1).card).toEqual({ width: 80, height: 64 });
  });
});

describe('conversation card miniatures', () => {
  const turn = (side: 'you' | 'assistant', textLength: number, media = false) => ({ side, textLength, media });

  it('draws at most floor(height * 0.62 / 10) bars, the newest at the bottom', () => {
    expect(barLimit(126)).toBe(7);
    const turns = Array.from({ length: 12 }, (_, i) => turn(i % 2 ? 'assistant' : 'you', i * 20));
    const bars = miniatureBars(turns, 126, 165);
    expect(bars).toHaveLength(7);
    expect(bars[6]).toMatchObject({ side: 'assistant', y: 126 * 0.62 - 6 });
    expect(bars[6]!.width).toBe(Math.round(165 * Math.min(0.92, 0.22 + 220 / 260)));
  });

  it.each([
    ['a short text is 0.22 of the width, at least 12 px', 'you', 0, 40, 12, 28],
    ['a long text stops at 0.92', 'assistant', 900, 165, 152, 0],
    ['a middling text', 'you', 130, 165, 119, 46],
  ] as const)('%s', (_name, side, length, inner, width, x) => {
    const [bar] = miniatureBars([turn(side, length)], 126, inner);
    expect(bar).toMatchObject({ width, x });
  });

  it('media turns are 2.4 times taller', () => {
    const bars = miniatureBars([turn('you', 10, true), turn('assistant', 10)], 126, 165);
    expect(bars[0]!.height).toBeCloseTo(14.4, 9);
    expect(bars[1]!.height).toBe(6);
  });
});
