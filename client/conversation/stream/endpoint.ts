// The one chat endpoint the whole client shares, fixed when the client starts. Its base address is
// a build setting; the default build points at the local chat service.
import type { ExperienceMode } from '../../frame/edition.ts';
import { experienceHeaders } from '../../frame/experience.ts';
import { resolveChatTransport } from './transport.ts';
import type { ChatEndpoint } from './types.ts';

export function chatServiceOrigin(base: string): string {
  return base.replace(/\/+$/, '');
}

export const currentChatEndpoint: ChatEndpoint = Object.freeze(
  resolveChatTransport({ kind: 'remote', origin: chatServiceOrigin(__HALVERA_CHAT_SERVICE_BASE__) }),
);

/**
 * The headers every call to the chat service carries: the transport's own, names lower-cased, and
 * the active experience when there is one (left out entirely when there is none).
 */
export function chatServiceHeaders(endpoint: ChatEndpoint, activeMode: ExperienceMode | null): Record<string, string> {
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(endpoint.headers ?? {})) headers[name.toLowerCase()] = value;
  return { ...headers, ...experienceHeaders(activeMode) };
}
