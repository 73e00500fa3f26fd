// The connection catalogue: the offered models and connections of this installation together with
// the chat service's last word on what it can reach, refreshed when it may have changed, and the
// three actions the service offers (test a cloud connection, choose the local fallback model, act
// on a local runtime). Every failure becomes state; nothing here throws at a caller.
import type { EditionProfile, ExperienceMode } from '../../frame/edition.ts';
import type { FetchLike } from '../../frame/host.ts';
import type { ConnectionId } from '../../model/catalogue-ids.ts';
import { offeredCatalogue, type OfferedCatalogue } from '../offered.ts';
import type { LocalRuntimeId } from '../registry.ts';
import { emptySnapshot, readProbe, type ProbeSnapshot, type ProbeState, type TestState } from './probe.ts';

export const SELECTION_GONE = 'That model is no longer available. Refresh the catalog and choose again.';
export const SELECTION_FAILED = 'Halvera could not select that model.';
export const TEST_REFUSED = 'The provider did not accept this connection.';
export const TEST_UNREACHABLE = 'Halvera could not reach the connection service.';
export const SETUP_FAILED = 'Halvera could not complete local setup.';
export const SETUP_SETTLE_MS = 1200;
export const SETUP_SETTLE_ROUNDS = 5;

export type LocalSetupAction = 'install-native' | 'restart-native' | 'launch-ollama' | 'launch-lmstudio';

export interface ConnectionCatalogueState extends OfferedCatalogue {
  activeMode: ExperienceMode | null;
  probe: Partial<Record<ConnectionId, ProbeState>>;
  snapshot: ProbeSnapshot;
  checking: boolean;
  /** connection + ":" + model while a selection request runs. */
  selecting: string | null;
  selectionError: string | null;
}

export interface ConnectionCatalogueDeps {
  profile: EditionProfile;
  fetch: FetchLike;
  /** The chat endpoint's address, ending in "/api/chat". */
  chatUrl: string;
  /** The transport's own headers (the experience header is added here). */
  transportHeaders?: Readonly<Record<string, string>>;
  experienceHeaders(mode: ExperienceMode | null): Record<string, string>;
  wait(ms: number): Promise<void>;
  /** Calls back when the window regains focus; returns its dispose. */
  onWindowFocus?(listener: () => void): () => void;
}

export interface ConnectionCatalogue {
  getSnapshot(): ConnectionCatalogueState;
  subscribe(listener: () => void): () => void;
  /** Runs a probe; null when a newer refresh superseded it. */
  refresh(): Promise<ProbeSnapshot | null>;
  /** Starts the catalogue on its first call; later calls start over when the experience changed. */
  setExperience(mode: ExperienceMode | null): void;
  testConnection(id: ConnectionId): Promise<TestState>;
  selectLocalModel(connection: LocalRuntimeId, model: string): Promise<boolean>;
  clearSelectionError(): void;
  runLocalSetup(action: LocalSetupAction, settledFor: LocalRuntimeId | null): Promise<string | null>;
  /** The active persona runs on a local model of its own: select it when the service holds another. */
  followPersonaModel(local: { connection: LocalRuntimeId; model: string } | null): void;
  dispose(): void;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

async function jsonOf(response: Response): Promise<Record<string, unknown>> {
  try {
    const body: unknown = await response.json();
    return isRecord(body) ? body : {};
  } catch {
    return {};
  }
}

const messageOf = (failure: unknown): string | null =>
  failure instanceof Error && failure.message !== '' ? failure.message : null;

/** The endpoint with its final "/api/chat" replaced. */
function sibling(chatUrl: string, path: string): string {
  return chatUrl.replace(/\/api\/chat$/, path);
}

export function createConnectionCatalogue(deps: ConnectionCatalogueDeps): ConnectionCatalogue {
  const listeners = new Set<() => void>();
  let running: AbortController | null = null;
  let disposed = false;
  let started = false;
  const initial = (mode: ExperienceMode | null): ConnectionCatalogueState => {
    const offered = offeredCatalogue(deps.profile, mode);
    return {
      ...offered,
      activeMode: mode,
      probe: Object.fromEntries(offered.connectionIds.map((id) => [id, 'idle' as ProbeState])),
      snapshot: emptySnapshot(),
      checking: false,
      selecting: null,
      selectionError: null,
    };
  };
  let state = initial(null);

  const set = (patch: Partial<ConnectionCatalogueState>) => {
    if (disposed) return;
    const next = { ...state, ...patch };
    next.checking = Object.values(next.probe).includes('checking');
    state = next;
    for (const listener of [...listeners]) listener();
  };
  const probeHeaders = () => ({
    accept: 'application/json',
    ...deps.transportHeaders,
    ...deps.experienceHeaders(state.activeMode),
  });
  const postHeaders = () => ({ 'content-type': 'application/json', accept: 'application/json', ...deps.transportHeaders });

  async function probeConnections(signal: AbortSignal): Promise<ProbeSnapshot> {
    try {
      const response = await deps.fetch(`${deps.chatUrl}?probe=1`, { method: 'GET', headers: probeHeaders(), signal });
      if (!response.ok) return emptySnapshot();
      return readProbe(await response.json());
    } catch {
      return emptySnapshot();
    }
  }

  async function refresh(): Promise<ProbeSnapshot | null> {
    running?.abort();
    const controller = new AbortController();
    running = controller;
    set({ probe: Object.fromEntries(state.connectionIds.map((id) => [id, 'checking' as ProbeState])) });
    const snapshot = await probeConnections(controller.signal);
    if (controller.signal.aborted || disposed) return null;
    running = null;
    set({
      snapshot,
      probe: Object.fromEntries(state.connectionIds.map((id) => [id, snapshot.connections[id] ?? 'unreachable'])),
    });
    return snapshot;
  }

  async function selectLocalModel(connection: LocalRuntimeId, model: string): Promise<boolean> {
    const listed = state.snapshot.runtimes[connection]?.models ?? [];
    if (!listed.some((entry) => entry.id === model)) {
      set({ selectionError: SELECTION_GONE });
      return false;
    }
    set({ selecting: `${connection}:${model}`, selectionError: null });
    try {
      const response = await deps.fetch(sibling(deps.chatUrl, '/api/local-models/select'), {
        method: 'POST',
        headers: postHeaders(),
        body: JSON.stringify({ connection, model }),
      });
      const body = await jsonOf(response);
      if (!response.ok) {
        set({ selectionError: typeof body.error === 'string' ? body.error : SELECTION_FAILED });
        return false;
      }
      await refresh();
      return true;
    } catch (failure) {
      set({ selectionError: messageOf(failure) ?? SELECTION_FAILED });
      return false;
    } finally {
      set({ selecting: null });
    }
  }

  const focusDispose = deps.onWindowFocus?.(() => void refresh()) ?? (() => {});

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    refresh,
    setExperience(mode) {
      // The first call is the catalogue's start: it probes whatever the experience.
      if (started && mode === state.activeMode) return;
      started = true;
      running?.abort();
      running = null;
      state = initial(mode);
      set({});
      void refresh();
    },
    async testConnection(id) {
      const address = `${deps.chatUrl}?test=${encodeURIComponent(id)}`;
      let result: TestState;
      try {
        const response = await deps.fetch(address, { method: 'POST', headers: probeHeaders() });
        const body = await jsonOf(response);
        if (response.ok && body.ok === true) {
          result = typeof body.model === 'string' ? { kind: 'passed', model: body.model } : { kind: 'passed' };
        } else {
          result = { kind: 'failed', reason: typeof body.reason === 'string' ? body.reason : TEST_REFUSED };
        }
      } catch {
        result = { kind: 'failed', reason: TEST_UNREACHABLE };
      }
      void refresh();
      return result;
    },
    selectLocalModel,
    clearSelectionError: () => set({ selectionError: null }),
    async runLocalSetup(action, settledFor) {
      try {
        const response = await deps.fetch(sibling(deps.chatUrl, '/api/local-runtimes/setup'), {
          method: 'POST',
          headers: postHeaders(),
          body: JSON.stringify({ action }),
        });
        const body = await jsonOf(response);
        if (!response.ok) return typeof body.error === 'string' ? body.error : SETUP_FAILED;
      } catch (failure) {
        return messageOf(failure) ?? SETUP_FAILED;
      }
      for (let round = 0; round < SETUP_SETTLE_ROUNDS && !disposed; round += 1) {
        const snapshot = await refresh();
        const runtime = settledFor ? snapshot?.runtimes[settledFor] : undefined;
        if (runtime && (runtime.available || runtime.state === 'empty' || runtime.state === 'failed')) break;
        if (round < SETUP_SETTLE_ROUNDS - 1) await deps.wait(SETUP_SETTLE_MS);
      }
      return null;
    },
    followPersonaModel(local) {
      if (!local || state.selecting !== null) return;
      const current = state.snapshot.localSelection;
      if (current && current.connection === local.connection && current.model === local.model) return;
      const listed = state.snapshot.runtimes[local.connection]?.models ?? [];
      if (listed.some((entry) => entry.id === local.model)) void selectLocalModel(local.connection, local.model);
    },
    dispose() {
      disposed = true;
      running?.abort();
      focusDispose();
      listeners.clear();
    },
  };
}
