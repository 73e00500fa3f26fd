// The chat wire: what the client posts to the chat service and what it takes back from the
// event stream.
import type { FetchLike } from '../../frame/host.ts';
import type { CredentialSource, Usage } from '../../model/turn.ts';

export type ChatRole = 'system' | 'user' | 'assistant';

export interface ChatMessage {
  role: ChatRole;
  content: string;
  /** The turn the message was built from; present on every message that comes from a turn. */
  turnId?: string;
}

export interface ChatRequest {
  messages: ChatMessage[];
  /** A catalogue id, already normalised by the caller. */
  modelId: string;
  /** "req-" + the current time in milliseconds in base 36; one per reply attempt. */
  requestId: string;
}

export type ChatErrorKind = 'refused' | 'rate-limited' | 'bad-request' | 'failed';

export interface ChatDeltaEvent {
  type: 'delta';
  text: string;
}

export interface ChatDoneEvent {
  type: 'done';
  servedModel: string;
  provider: string;
  requestId?: string;
  credentialSource?: CredentialSource;
  usage?: Usage;
}

export interface ChatErrorEvent {
  type: 'error';
  kind: ChatErrorKind;
  reason: string;
}

export type ChatStreamEvent = ChatDeltaEvent | ChatDoneEvent | ChatErrorEvent;

export type ChatOutcome =
  | { status: 'complete'; text: string; done: ChatDoneEvent }
  | { status: 'refused' | 'failed' | 'stopped'; text: string; reason: string };

/** The shape of the web platform's request function, so that any of them can stand in. */

export interface StreamChatOptions {
  signal?: AbortSignal;
  fetchImpl?: FetchLike;
  /** Default "/api/chat", resolved against the page's own origin. */
  endpoint?: string;
  headers?: Record<string, string>;
}

export interface CollectChatReplyOptions extends StreamChatOptions {
  onDelta?: (delta: string, text: string) => void;
}

/** What an in-process chat handler receives beside the request. */
export interface InprocContext {
  env: unknown;
  fetchImpl?: FetchLike;
}

export type InprocHandler = (request: Request, context: InprocContext) => Response | Promise<Response>;

export type ChatTransport =
  | { kind: 'remote'; origin?: string }
  | { kind: 'loopback'; port: number; bearerToken: string }
  | { kind: 'inproc'; handler: InprocHandler; env: unknown; upstreamFetch?: FetchLike };

export interface ChatEndpoint {
  endpoint: string;
  headers?: Readonly<Record<string, string>>;
  /** Absent: the web view's own request function. */
  fetchImpl?: FetchLike;
}
