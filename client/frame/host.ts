// What the client knows about the host it runs on: a record fixed when the client is built.

/** `desktop-shell`, `mobile-shell`, `command-line`; any other value is a plain browser. */
export type HostId = 'desktop-shell' | 'mobile-shell' | 'command-line' | (string & {});

export type Platform = 'desktop' | 'mobile' | 'cli' | 'web';

export type LocalEngineState = 'absent' | 'starting' | 'ready' | 'failed';

export interface LocalEngineHandle {
  snapshot(): LocalEngineState;
  /** Returns the operation that ends the subscription. */
  subscribe(listener: (state: LocalEngineState) => void): () => void;
}

/** Operations of these two are the business of the builds that carry them; this build has none. */
export type AgentEngineHandle = object;
export type SecretStoreHandle = object;

export interface HostAdapter {
  id: HostId;
  localEngine: LocalEngineHandle | null;
  agentEngine: AgentEngineHandle | null;
  secrets: SecretStoreHandle | null;
  fetch: FetchLike;
  init?: () => Promise<unknown>;
  reportError?: (text: string) => void;
  /** The handler answers whether it handled the back action. */
  onBack?: (handler: () => boolean) => () => void;
}

export function platformOf(hostId: HostId): Platform {
  switch (hostId) {
    case 'desktop-shell':
      return 'desktop';
    case 'mobile-shell':
      return 'mobile';
    case 'command-line':
      return 'cli';
    default:
      return 'web';
  }
}

export function engineStateOf(host: Pick<HostAdapter, 'localEngine'>): LocalEngineState {
  return host.localEngine?.snapshot() ?? 'absent';
}

/** The fetch the host offers: the platform's, or one that answers from inside the page. */
export type FetchLike = (input: RequestInfo | URL, init?: RequestInit) => Promise<Response>;
