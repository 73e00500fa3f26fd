// The digest's sections, each a heading over its own grid of tiles at the places the grid model
// gives them.
import type { ReactNode } from 'react';
import { LabelText } from '../../controls/label-text/index.ts';
import { BoardActionsTile } from './board-actions-tile.tsx';
import { CompositionTile, TagsTile } from './board-tiles.tsx';
import type { BoardDigest } from '../model/board-digest.ts';
import type { ConversationDigest } from '../model/digest.ts';
import { placeTiles, rowsUsed, type GridMetrics } from '../model/grid.ts';
import type { TileId } from '../model/texts.ts';
import { chartSections, type ChartDigest, type ChartTile } from '../model/tiles.ts';
import { ActionsTile } from './actions-tile.tsx';
import { MediaTile } from './media-tile.tsx';
import { ModelTile } from './model-tile.tsx';
import { EgressTile, RecordsTile, StoreTile } from './place-tiles.tsx';
import { SpendTile } from './spend-tile.tsx';
import { UsageTile } from './usage-tile.tsx';
import { VitalsTile } from './vitals-tile.tsx';
import './tiles.css';

export interface ChartSectionsProps {
  digest: ChartDigest;
  database: string;
  metrics: GridMetrics;
  onCloseChart(): void;
  onExpandMedia(): void;
}

function tileBody(id: TileId, tile: ChartTile, props: ChartSectionsProps): ReactNode {
  const { digest } = props;
  switch (id) {
    case 'vitals':
      return <VitalsTile digest={digest} tall={tile.rows > 1} />;
    case 'media':
      return <MediaTile media={digest.media} onExpand={props.onExpandMedia} />;
    case 'store':
      return <StoreTile storage={digest.storage} temporary={digest.scope === 'conversation' && digest.temporary} workspaceId={digest.workspaceId} database={props.database} />;
    case 'records':
      return <RecordsTile storage={digest.storage} scope={digest.scope} />;
    default:
      return digest.scope === 'board' ? boardTile(id, digest, props) : conversationTile(id, digest, props);
  }
}

function conversationTile(id: TileId, digest: ConversationDigest, props: ChartSectionsProps): ReactNode {
  switch (id) {
    case 'spend':
      return <SpendTile digest={digest} />;
    case 'usage':
      return <UsageTile usage={digest.usage} />;
    case 'model':
      return <ModelTile model={digest.model} />;
    case 'egress':
      return <EgressTile egress={digest.egress} />;
    case 'actions':
      return <ActionsTile workspaceId={digest.workspaceId} name={digest.name} onCloseChart={props.onCloseChart} />;
    default:
      return null;
  }
}

function boardTile(id: TileId, digest: BoardDigest, props: ChartSectionsProps): ReactNode {
  switch (id) {
    case 'composition':
      return <CompositionTile digest={digest} />;
    case 'tags':
      return <TagsTile digest={digest} />;
    case 'actions':
      return <BoardActionsTile digest={digest} onCloseChart={props.onCloseChart} />;
    default:
      return null;
  }
}

export function ChartSections(props: ChartSectionsProps) {
  const { metrics } = props;
  let order = 0;
  return (
    <div className="chart-sections" style={{ '--chart-gap': `${metrics.gap}px` } as React.CSSProperties}>
      {chartSections(props.digest).map((section) => {
        const placed = placeTiles(section.tiles, metrics.columns);
        const byId = new Map(section.tiles.map((tile) => [tile.id, tile]));
        return (
          <section key={section.id} className="chart-section" aria-label={section.heading}>
            <LabelText className="chart-section__heading">{section.heading}</LabelText>
            <div
              className="chart-grid"
              style={{
                gridTemplateColumns: `repeat(${metrics.columns}, minmax(0, 1fr))`,
                gridTemplateRows: `repeat(${rowsUsed(placed)}, ${metrics.rowHeight}px)`,
              }}
            >
              {placed.map((place) => {
                const tile = byId.get(place.id as TileId)!;
                const index = order++;
                return (
                  <div
                    key={place.id}
                    className="chart-tile"
                    role="group"
                    aria-label={tile.title}
                    data-tile={place.id}
                    data-rows={place.rows}
                    style={{ gridColumn: `${place.col + 1} / span ${place.cols}`, gridRow: `${place.row + 1} / span ${place.rows}`, animationDelay: `${index * 28}ms` }}
                  >
                    {tileBody(tile.id, tile, props)}
                  </div>
                );
              })}
            </div>
          </section>
        );
      })}
    </div>
  );
}
