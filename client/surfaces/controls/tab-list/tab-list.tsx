// A tab list: only the selected tab is in the keyboard order, and the keys the caller allows
// move the selection and the focus with it.
import { forwardRef, useRef, type KeyboardEvent } from 'react';

export interface TabListProps {
  label: string;
  tabs: readonly { id: string; label: string }[];
  selected: string;
  /** `focus` is true when the tab was reached by key and has taken the focus. */
  onSelect(id: string, focus: boolean): void;
  /** The tab a key leads to from the selected one, or null for a key the list ignores. */
  keyTarget(key: string, index: number, count: number): number | null;
  /** Ids of a tab and of the panel it controls. */
  tabId(id: string): string;
  panelId(id: string): string;
  className?: string;
  tabClassName?: string;
  /** Each tab's element as it mounts, for a caller that scrolls or measures them. */
  tabElement?(index: number, element: HTMLButtonElement | null): void;
}

export const TabList = forwardRef<HTMLDivElement, TabListProps>(function TabList(props, ref) {
  const tabs = useRef<(HTMLButtonElement | null)[]>([]);
  const index = props.tabs.findIndex((t) => t.id === props.selected);

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const target = props.keyTarget(event.key, index, props.tabs.length);
    if (target === null) return;
    event.preventDefault();
    tabs.current[target]?.focus({ preventScroll: true });
    props.onSelect(props.tabs[target]!.id, true);
  }

  return (
    <div ref={ref} role="tablist" aria-label={props.label} className={props.className} onKeyDown={onKeyDown}>
      {props.tabs.map((tab, i) => (
        <button
          key={tab.id}
          ref={(element) => {
            tabs.current[i] = element;
            props.tabElement?.(i, element);
          }}
          type="button"
          role="tab"
          id={props.tabId(tab.id)}
          aria-controls={props.panelId(tab.id)}
          aria-selected={tab.id === props.selected}
          tabIndex={tab.id === props.selected ? 0 : -1}
          className={props.tabClassName}
          onClick={() => props.onSelect(tab.id, false)}
        >
          {tab.label}
        </button>
      ))}
    </div>
  );
});
