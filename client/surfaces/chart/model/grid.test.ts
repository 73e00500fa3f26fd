import { describe, expect, it } from 'vitest';
import { gridMetrics, placeTiles, type TileSpan } from './grid.ts';

describe('the chart grid', () => {
  it.each([
    ['a 600 px sheet: 2 columns of 262 px, rows of 99.56 rounded to 100', 600, { columns: 2, columnWidth: 262, rowHeight: 100 }],
    ['720 px inside: 4 columns', 784, { columns: 4, columnWidth: 171, rowHeight: 92 }],
    ['just under 720 inside: 2 columns', 783, { columns: 2, columnWidth: 353.5, rowHeight: 116 }],
    ['a wide sheet: rows stop at 116', 1400, { columns: 4, columnWidth: 325, rowHeight: 116 }],
  ])('%s', (_name, width, expected) => {
    expect(gridMetrics(width)).toMatchObject(expected);
  });

  const tiles = (...spans: [string, number, number][]): TileSpan[] => spans.map(([id, cols, rows]) => ({ id, cols, rows }));
  const where = (placed: ReturnType<typeof placeTiles>) => placed.map((t) => `${t.id}@${t.row},${t.col} ${t.cols}x${t.rows}`);

  it.each([
    ['vitals 2x2 beside spend on 4 columns, then model and usage under them', tiles(['vitals', 2, 2], ['spend', 2, 2], ['model', 2, 1], ['usage', 2, 1]), 4, ['vitals@0,0 2x2', 'spend@0,2 2x2', 'model@2,0 2x1', 'usage@2,2 2x1']],
    ['a lone last tile widens into the free columns to its right', tiles(['store', 2, 1], ['records', 2, 1], ['egress', 2, 1]), 4, ['store@0,0 2x1', 'records@0,2 2x1', 'egress@1,0 4x1']],
    ['a short tile fills the gap left beside a tall one', tiles(['vitals', 2, 1], ['spend', 2, 2], ['model', 2, 1]), 4, ['vitals@0,0 2x1', 'spend@0,2 2x2', 'model@1,0 2x1']],
    ['a tile wider than the grid is cut to it', tiles(['actions', 4, 1]), 2, ['actions@0,0 2x1']],
    ['on 2 columns every tile takes a row of its own', tiles(['vitals', 2, 1], ['spend', 2, 2], ['model', 2, 1]), 2, ['vitals@0,0 2x1', 'spend@1,0 2x2', 'model@3,0 2x1']],
  ])('%s', (_name, given, columns, expected) => {
    expect(where(placeTiles(given, columns))).toEqual(expected);
  });
});
