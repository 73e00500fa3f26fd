// A board's mosaic: its first entries as tiles dealt into columns, text as short bars.
import { memo } from 'react';
import type { MosaicTile } from '../model/library-summary.ts';

export const Mosaic = memo(function Mosaic(props: { tiles: readonly MosaicTile[]; columns: number }) {
  return (
    <span className="mosaic" aria-hidden="true" style={{ gridTemplateColumns: `repeat(${props.columns}, 1fr)` }}>
      {Array.from({ length: props.columns }, (_, column) => (
        <span key={column} className="mosaic__column">
          {props.tiles
            .filter((tile) => tile.column === column)
            .map((tile, i) => (
              <span key={i} className="mosaic__tile" data-kind={tile.kind} style={{ top: `${tile.top}%`, height: `${tile.height}%`, width: `${tile.width}%` }} />
            ))}
        </span>
      ))}
    </span>
  );
});
