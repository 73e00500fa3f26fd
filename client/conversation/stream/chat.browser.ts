// The chat stream over the web view's own request function. Looked up at call time, so a page
// that replaces fetch (or Node, in tests) is honoured.
import { createChatStreamClient } from './stream';

export const { streamChat, collectChatReply } = createChatStreamClient((input, init) => fetch(input, init));
