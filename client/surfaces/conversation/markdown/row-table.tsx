// A table drawn row by row in the nodes the full parse makes. Each row is memoised by its line:
// while a reply writes the table, a row that has arrived keeps its nodes and only the growing one
// is drawn again, and the finished table is the same drawing, never parsed whole.
import { memo, useMemo, type ComponentType } from 'react';
import { cellsOf, isPlainCell, type CellAlign, type RowTable } from '../../../conversation/markdown/row-table.ts';

/** Draws one cell's (or list item's) inline Markdown. */
export type InlineCell = ComponentType<{ text: string }>;

const alignStyle = (align: CellAlign) => (align ? { textAlign: align } : undefined);

/** Plain text as it stands, anything else through the inline parse. */
export function Cell({ text, Inline }: { text: string; Inline: InlineCell }) {
  return isPlainCell(text) ? text : <Inline text={text} />;
}

const Row = memo(function Row({ line, align, Inline }: { line: string; align: readonly CellAlign[]; Inline: InlineCell }) {
  return (
    <tr>
      {cellsOf(line, align.length).map((cell, index) => (
        <td key={index} style={alignStyle(align[index] ?? null)}>
          <Cell text={cell} Inline={Inline} />
        </td>
      ))}
    </tr>
  );
});

export function RowTableBlock({ table, Inline }: { table: RowTable; Inline: InlineCell }) {
  // Read afresh at every frame; kept while the delimiter row stays, so rows can bail out.
  const alignKey = table.align.join(',');
  const align = useMemo(() => table.align, [alignKey]);
  return (
    <div className="md-table" role="region" aria-label="Scrollable data table" tabIndex={0}>
      <table>
        <thead>
          <tr>
            {table.header.map((cell, index) => (
              <th key={index} style={alignStyle(table.align[index] ?? null)}>
                <Cell text={cell} Inline={Inline} />
              </th>
            ))}
          </tr>
        </thead>
        {table.rows.length > 0 ? (
          <tbody>
            {table.rows.map((line, index) => (
              <Row key={index} line={line} align={align} Inline={Inline} />
            ))}
          </tbody>
        ) : null}
      </table>
    </div>
  );
}
