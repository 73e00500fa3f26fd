// The chat stream over the web view's own request function. Looked up at call time, so a page
// that replaces fetch (or Node, in tests) is honoured.
import { createChatStreamClient, type ChatStreamClient } from './stream.ts';

export function createBrowserChatClient(): ChatStreamClient {
  return createChatStreamClient((input, init) => fetch(input, init));
}
