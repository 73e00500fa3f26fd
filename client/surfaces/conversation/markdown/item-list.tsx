// A flat list drawn item by item in the nodes the parse makes, line feeds between them included.
// Each item is memoised by its text: while a reply writes a long list, only the growing item is
// drawn again, and the finished list is the same drawing, never parsed whole.
import { Fragment, memo } from 'react';
import type { ItemList } from '../../../conversation/markdown/item-list.ts';
import { Cell, type InlineCell } from './row-table.tsx';

const Item = memo(function Item({ text, loose, Inline }: { text: string; loose: boolean; Inline: InlineCell }) {
  if (text === '') return <li />;
  return loose ? (
    <li>
      {'\n'}
      <p>
        <Cell text={text} Inline={Inline} />
      </p>
      {'\n'}
    </li>
  ) : (
    <li>
      <Cell text={text} Inline={Inline} />
    </li>
  );
});

export function ItemListBlock({ list, Inline }: { list: ItemList; Inline: InlineCell }) {
  const items = [
    '\n',
    ...list.items.map((text, index) => (
      <Fragment key={index}>
        <Item text={text} loose={list.loose} Inline={Inline} />
        {'\n'}
      </Fragment>
    )),
  ];
  return list.ordered ? <ol start={list.start !== 1 ? list.start : undefined}>{items}</ol> : <ul>{items}</ul>;
}
