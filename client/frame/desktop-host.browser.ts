// This build's host: the desktop shell. It carries no engine, agent runtime or secret store, so
// none of the host's native commands is ever called from this client.
import type { HostAdapter } from './host.ts';

export const desktopHostAdapter: HostAdapter = Object.freeze({
  id: 'desktop-shell',
  localEngine: null,
  agentEngine: null,
  secrets: null,
  fetch: (input: RequestInfo | URL, init?: RequestInit) => fetch(input, init),
});
