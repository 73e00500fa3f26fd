// The "Switch view" menu: the current tab focused first, arrows that wrap, Enter or Space to
// choose, Escape to close with the focus back on the switch, and a press outside to close.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { useMainWindow, useNavigation } from '../navigation-context.tsx';
import { tabsFor, TAB_TITLES, type Tab } from '../model/tab-strip.ts';

function menuTabs(developer: boolean): { tab: Tab; title: string }[] {
  return tabsFor(developer).map((tab) => ({ tab, title: TAB_TITLES[tab] }));
}

export function TabMenu(props: { anchor: RefObject<HTMLElement | null> }) {
  const { nav, menuLayer } = useMainWindow();
  const tab = useNavigation((state) => state.tab);
  const developer = useNavigation((state) => state.developer);
  const entries = menuTabs(developer);
  const menu = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number; width: number } | null>(null);

  useLayoutEffect(() => {
    const rect = props.anchor.current?.getBoundingClientRect();
    if (rect) setPlace({ left: rect.left, top: rect.bottom + 6, width: Math.max(rect.width, 168) });
  }, [props.anchor]);

  useEffect(() => {
    if (!place) return;
    const current = menu.current?.querySelector<HTMLElement>('[aria-checked="true"]');
    (current ?? menu.current?.querySelector<HTMLElement>('[role="menuitemradio"]'))?.focus();
  }, [place]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node;
      if (menu.current?.contains(target) || props.anchor.current?.contains(target)) return;
      nav.closeTabMenu();
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    return () => document.removeEventListener('pointerdown', onPointerDown, true);
  }, [nav, props.anchor]);

  const items = () => [...(menu.current?.querySelectorAll<HTMLElement>('[role="menuitemradio"]') ?? [])];
  const onKeyDown = (event: React.KeyboardEvent) => {
    const list = items();
    const at = list.indexOf(document.activeElement as HTMLElement);
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      const step = event.key === 'ArrowDown' ? 1 : -1;
      list[(at + step + list.length) % list.length]?.focus();
    } else if (event.key === 'Escape') {
      nav.closeTabMenu();
      props.anchor.current?.focus();
    } else if (event.key === 'Tab') {
      nav.closeTabMenu();
      return;
    } else return;
    event.preventDefault();
    event.stopPropagation();
  };

  if (!menuLayer) return null;
  return createPortal(
    <div
      ref={menu}
      className="tab-menu"
      role="menu"
      aria-label="Switch view"
      style={place ? { left: place.left, top: place.top, minWidth: place.width } : { visibility: 'hidden' }}
      onKeyDown={onKeyDown}
    >
      {entries.map((entry) => (
        <button
          key={entry.tab}
          type="button"
          role="menuitemradio"
          aria-checked={entry.tab === tab}
          className="tab-menu__item"
          tabIndex={-1}
          // Enter and Space reach here as a click, as for any button.
          onClick={() => {
            nav.selectTab(entry.tab);
            props.anchor.current?.focus();
          }}
        >
          <span>{entry.title}</span>
          {entry.tab === tab ? <span className="tab-menu__check" aria-hidden="true" /> : null}
        </button>
      ))}
    </div>,
    menuLayer,
  );
}
