// The board a first start opens on, when nothing was stored: the default widgets on the Library
// home and the turns of the sample conversation. Its workspaces are the built-ins start-up adds.
import type { LoadedBoard } from '../boards/startup.ts';
import { defaultWidgetItems } from '../boards/widgets/default-widgets.ts';
import { defaultConversationItems } from '../store/fixtures.ts';

export function firstBoard(now: number): LoadedBoard {
  return { items: [...defaultWidgetItems(now), ...defaultConversationItems()], workspaces: [] };
}
