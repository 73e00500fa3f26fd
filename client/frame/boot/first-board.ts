// The board a first start opens on, when nothing was stored: the default widgets on the Library
// home and the turns of the sample conversation.
import type { VerevuruzItem } from '../../boards/workspace.ts';
import { defaultWidgetItems } from '../../boards/widgets/default-widgets.ts';
import { defaultConversationItems } from '../../store/fixtures.ts';

export function firstBoardItems(now: number): VerevuruzItem[] {
  return [...defaultWidgetItems(now), ...defaultConversationItems()];
}
