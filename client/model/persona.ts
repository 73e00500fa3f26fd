// A persona: a named working style for the assistant. The record is read by the composer, the
// settings studio, prompt assembly and the connection catalogue (which follows a persona's own
// local model), so it lives below all of them.
import type { ConnectionId, ModelId } from './catalogue-ids.ts';

export type PersonaSource = 'built-in' | 'user';
export type Silhouette = 'bloom' | 'spark' | 'orbit' | 'stone';
export type Temperament = 'warm' | 'bright' | 'calm' | 'direct';
export type ResponseStyle = 'concise' | 'balanced' | 'expansive';
export type ThinkingLevel = 'quick' | 'balanced' | 'deep';
export type ConversationMemory = 'thread' | 'fresh';
export type ProjectInstructions = 'include' | 'exclude';

/** The connections a persona's own local model may name: the local runtimes. */
export type PersonaLocalConnection = Extract<ConnectionId, 'mlx-native' | 'ollama' | 'lmstudio'>;

export interface PersonaAppearance {
  silhouette: Silhouette;
  /** "#" and six hexadecimal digits. */
  accent: string;
  temperament: Temperament;
}

export interface PersonaVoice {
  systemPrompt: string;
  opening: string;
  responseStyle: ResponseStyle;
}

export interface PersonaLocalModel {
  connection: PersonaLocalConnection;
  model: string;
}

export interface PersonaRuntime {
  kind: 'chat';
  modelId: ModelId;
  thinkingLevel: ThinkingLevel;
  /** Only with model "local_chat". */
  localModel?: PersonaLocalModel;
}

export interface SkillRef {
  id: string;
  revision: string;
  enabled: boolean;
}

export interface PersonaContext {
  projectInstructions: ProjectInstructions;
  conversationMemory: ConversationMemory;
  workingFolder: 'current';
}

export interface Persona {
  schemaVersion: 1;
  id: string;
  source: PersonaSource;
  /** For a user persona copied from a built-in: that built-in's id. */
  basePersonaId?: string;
  name: string;
  role: string;
  summary: string;
  appearance: PersonaAppearance;
  voice: PersonaVoice;
  runtime: PersonaRuntime;
  loadout: { skills: readonly SkillRef[] };
  context: PersonaContext;
}

export const silhouettes: readonly Silhouette[] = Object.freeze(['bloom', 'spark', 'orbit', 'stone']);
export const temperaments: readonly Temperament[] = Object.freeze(['warm', 'bright', 'calm', 'direct']);
export const responseStyles: readonly ResponseStyle[] = Object.freeze(['concise', 'balanced', 'expansive']);
export const thinkingLevels: readonly ThinkingLevel[] = Object.freeze(['quick', 'balanced', 'deep']);
export const personaLocalConnections: readonly PersonaLocalConnection[] = Object.freeze(['mlx-native', 'ollama', 'lmstudio']);

/** What "halvera:persona-activated" carries. */
export interface PersonaActivation {
  personaId: string;
  modelId: ModelId;
  localModel?: PersonaLocalModel;
}

export const personaActivatedEvent = 'halvera:persona-activated';
