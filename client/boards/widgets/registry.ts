// Every widget kind with the label shown while its card is placed or loads, its tone and the card
// height the board layout reserves for it.
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { WidgetKind } from '../../model/widget-fields.ts';

export interface WidgetEntry {
  kind: WidgetKind;
  label: string;
  tone: string;
  height(item: VerevuruzItem): number;
}

const fixed = (height: number) => () => height;

/** Lines stored, or the number of placeholder lines shown when none are. */
const linesOr = (list: readonly unknown[] | undefined, placeholders: number): number =>
  Array.isArray(list) ? list.length : placeholders;

export const WIDGET_REGISTRY: readonly WidgetEntry[] = [
  { kind: 'calendar', label: 'today', tone: '#f59e0b', height: fixed(220) },
  { kind: 'appointment', label: 'appointment', tone: '#0ea5e9', height: fixed(230) },
  { kind: 'thinking', label: 'thinking', tone: '#8b5cf6', height: (item) => Math.max(200, 88 + 46 * linesOr(item.thoughts, 3)) },
  { kind: 'problems', label: 'problems', tone: '#f97316', height: (item) => Math.max(200, 88 + 46 * linesOr(item.problems, 3)) },
  { kind: 'mood', label: 'mood', tone: '#ec4899', height: fixed(290) },
  { kind: 'quote', label: 'quote', tone: '#64748b', height: fixed(210) },
  { kind: 'spoons', label: 'spoons', tone: '#14b8a6', height: fixed(240) },
  { kind: 'sensory', label: 'sensory', tone: '#06b6d4', height: fixed(290) },
  { kind: 'since', label: 'last time', tone: '#84cc16', height: (item) => Math.max(220, 88 + 58 * linesOr(item.sinceItems, 3)) },
  { kind: 'heart', label: 'heart', tone: '#fb7185', height: fixed(240) },
  { kind: 'steps', label: 'steps', tone: '#10b981', height: fixed(250) },
  {
    kind: 'milestones',
    label: 'milestones',
    tone: '#818cf8',
    height: (item) => Math.max(160, 51 + 62 * (Array.isArray(item.milestones) ? item.milestones.length : 0) + 56),
  },
  { kind: 'neurodivergence', label: 'neuro', tone: '#a855f7', height: fixed(380) },
  { kind: 'notepad', label: 'notepad', tone: '#ec4899', height: fixed(260) },
  { kind: 'screentime', label: 'screen time', tone: '#a855f7', height: fixed(230) },
];

/** An item without a kind is a quote; a kind outside the registry has none. */
export function widgetEntry(item: Pick<VerevuruzItem, 'widgetKind'>): WidgetEntry | null {
  const kind = item.widgetKind ?? 'quote';
  return WIDGET_REGISTRY.find((entry) => entry.kind === kind) ?? null;
}

export const UNKNOWN_WIDGET_HEIGHT = 220;

export function widgetHeight(item: VerevuruzItem): number {
  return widgetEntry(item)?.height(item) ?? UNKNOWN_WIDGET_HEIGHT;
}
