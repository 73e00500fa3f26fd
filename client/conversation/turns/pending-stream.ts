// Stand-in until client/conversation/stream/types.ts (owner: frame) lands; replace with its import.
export type CredentialSource = 'server-env' | 'caller-supplied' | 'local-config';

export interface Usage {
  inputTokens?: number;
  outputTokens?: number;
  costUsd?: number;
}
