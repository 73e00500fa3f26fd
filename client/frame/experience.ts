// Which experience the user gets: edition, host, the local engine and the stored request combine
// into one active experience and three offers. In the doctor build on the desktop host the answer
// is always the doctor experience and nothing can be chosen, but every branch here is real: the
// same rules serve the other builds.
import type { Edition, ExperienceMode } from './edition.ts';
import { engineStateOf, platformOf, type HostAdapter, type HostId, type LocalEngineState, type Platform } from './host.ts';
import { storageKeys, type PreferenceStore } from './preferences.ts';

export type Artifact = 'rovora' | 'general' | 'cli';

export const experienceModes: readonly ExperienceMode[] = Object.freeze(['starter', 'developer', 'rovora']);

export const experienceHeaderName = 'x-halvera-experience';

export interface ExperienceVocabulary {
  person: string;
  organization: string | null;
  workspace: string;
  conversation: string;
  history: string;
  connection: string;
}

export interface ExperienceProfile {
  artifact: Artifact;
  experience: ExperienceMode;
  platform: Platform;
  clinical:
    | { kind: 'none'; vocabulary: 'general' }
    | { kind: 'rovora'; audit: 'required'; vocabulary: 'clinical' };
  inference:
    | { kind: 'starter'; credentialCustody: 'browser-memory'; connections: 'reviewed'; customConnections: false }
    | { kind: 'developer'; credentialCustody: 'local-engine'; connections: 'custom'; customConnections: true }
    | {
        kind: 'rovora';
        credentialCustody: 'clinic-server';
        callerKeys: 'forbidden';
        cloud: 'managed-eden';
        localConnections: 'reviewed';
        customConnections: false;
      };
  execution:
    | { kind: 'none' }
    | { kind: 'desktop-cli'; terminal: true; harnesses: true; mcp: true };
  files: { kind: 'export-only' } | { kind: 'none' } | { kind: 'working-folder'; access: 'scoped-read-write' };
  records: { kind: 'chat-history' | 'developer-sessions' | 'clinical-audit' };
  vocabulary: ExperienceVocabulary;
}

export type ExperienceResolution =
  | { kind: 'fault'; reason: 'artifact-host-mismatch'; artifact: Artifact; platform: Platform }
  | { kind: 'ready'; profile: ExperienceProfile; selectedBy: 'artifact' | 'user' | 'default' }
  | { kind: 'unavailable'; requested: ExperienceMode; reason: 'different-app' | 'desktop-only'; fallback: ExperienceProfile }
  | { kind: 'setup-required'; profile: ExperienceProfile; missing: ['local-engine'] };

export interface ExperienceOffer {
  mode: ExperienceMode;
  title: string;
  blurb: string;
  active: boolean;
  reachable: boolean;
  action: string | null;
  awayLabel: string;
}

export interface ExperienceState {
  activeMode: ExperienceMode | null;
  offers: readonly ExperienceOffer[];
  chosenMode: ExperienceMode | null;
  choose: (mode: ExperienceMode) => void;
  checking: boolean;
  mismatch: ExperienceOffer | null;
  engineState: LocalEngineState;
}

export function artifactOf(edition: Edition | (string & {})): Artifact {
  if (edition === 'rovora') return 'rovora';
  if (edition === 'consumer') return 'general';
  return 'cli';
}

export function isExperienceMode(value: unknown): value is ExperienceMode {
  return typeof value === 'string' && (experienceModes as readonly string[]).includes(value);
}

export function starterDescriptor(platform: Platform): ExperienceProfile {
  return {
    artifact: 'general',
    experience: 'starter',
    platform,
    clinical: { kind: 'none', vocabulary: 'general' },
    inference: { kind: 'starter', credentialCustody: 'browser-memory', connections: 'reviewed', customConnections: false },
    execution: { kind: 'none' },
    files: platform === 'web' ? { kind: 'export-only' } : { kind: 'none' },
    records: { kind: 'chat-history' },
    vocabulary: {
      person: 'Starter',
      organization: null,
      workspace: 'Chat',
      conversation: 'Chat',
      history: 'Chat history',
      connection: 'API connection',
    },
  };
}

export function developerDescriptor(platform: Platform): ExperienceProfile {
  return {
    artifact: platform === 'cli' ? 'cli' : 'general',
    experience: 'developer',
    platform,
    clinical: { kind: 'none', vocabulary: 'general' },
    inference: { kind: 'developer', credentialCustody: 'local-engine', connections: 'custom', customConnections: true },
    execution: { kind: 'desktop-cli', terminal: true, harnesses: true, mcp: true },
    files: { kind: 'working-folder', access: 'scoped-read-write' },
    records: { kind: 'developer-sessions' },
    vocabulary: {
      person: 'Developer',
      organization: null,
      workspace: 'Project',
      conversation: 'Session',
      history: 'Session history',
      connection: 'Provider connection',
    },
  };
}

export function rovoraDescriptor(platform: Platform): ExperienceProfile {
  return {
    artifact: 'rovora',
    experience: 'rovora',
    platform,
    clinical: { kind: 'rovora', audit: 'required', vocabulary: 'clinical' },
    inference: {
      kind: 'rovora',
      credentialCustody: 'clinic-server',
      callerKeys: 'forbidden',
      cloud: 'managed-eden',
      localConnections: 'reviewed',
      customConnections: false,
    },
    execution: { kind: 'none' },
    files: { kind: 'none' },
    records: { kind: 'clinical-audit' },
    vocabulary: {
      person: 'Rovora',
      organization: 'Clinic',
      workspace: 'Patient',
      conversation: 'Clinical conversation',
      history: 'Clinical record',
      connection: 'Clinic connection',
    },
  };
}

export function resolveExperience(
  edition: Edition | (string & {}),
  hostId: HostId,
  localEngineReady: boolean,
  requested: ExperienceMode | null,
): ExperienceResolution {
  const artifact = artifactOf(edition);
  const platform = platformOf(hostId);
  if ((artifact === 'cli') !== (platform === 'cli')) {
    return { kind: 'fault', reason: 'artifact-host-mismatch', artifact, platform };
  }
  if (artifact === 'rovora') return { kind: 'ready', profile: rovoraDescriptor(platform), selectedBy: 'artifact' };
  if (artifact === 'cli') {
    const profile = developerDescriptor('cli');
    return localEngineReady
      ? { kind: 'ready', profile, selectedBy: 'artifact' }
      : { kind: 'setup-required', profile, missing: ['local-engine'] };
  }
  const fallback = starterDescriptor(platform);
  if (requested === 'rovora') {
    return platform === 'desktop'
      ? { kind: 'ready', profile: rovoraDescriptor(platform), selectedBy: 'user' }
      : { kind: 'unavailable', requested: 'rovora', reason: 'different-app', fallback };
  }
  if (requested === 'starter' || requested === null) {
    return { kind: 'ready', profile: fallback, selectedBy: requested === null ? 'default' : 'user' };
  }
  if (platform === 'mobile') return { kind: 'unavailable', requested: 'developer', reason: 'desktop-only', fallback };
  const profile = developerDescriptor(platform);
  return platform === 'desktop'
    ? { kind: 'ready', profile, selectedBy: 'user' }
    : { kind: 'setup-required', profile, missing: ['local-engine'] };
}

/** The experience a resolution puts the user in, if any. */
export function activeExperienceOf(resolution: ExperienceResolution, edition: Edition | (string & {})): ExperienceMode | null {
  switch (resolution.kind) {
    case 'ready':
      return resolution.profile.experience;
    case 'unavailable':
      return resolution.fallback.experience;
    case 'setup-required':
      return edition === 'consumer' ? 'starter' : null;
    case 'fault':
      return null;
  }
}

function developerHint(hostId: HostId, engine: LocalEngineState): string {
  if (hostId === 'mobile-shell') return 'Developer is available in the macOS and Windows app.';
  if (engine === 'starting') return 'Developer tools are getting ready.';
  if (engine === 'failed') return 'Developer tools did not start. Restart Halvera and try again; your chats are safe.';
  return 'Developer tools are available in the macOS and Windows app.';
}

function developerAwayLabel(rovoraEdition: boolean, developerReachable: boolean, hostId: HostId, engine: LocalEngineState): string {
  if (rovoraEdition) return 'SEPARATE APP';
  if (developerReachable) return 'AVAILABLE';
  if (hostId === 'mobile-shell') return 'DESKTOP ONLY';
  if (engine === 'starting') return 'GETTING READY';
  if (engine === 'failed') return 'NOT READY';
  if (engine === 'ready') return 'AVAILABLE';
  return 'DESKTOP TOOLS';
}

export function buildExperienceOffers(
  edition: Edition | (string & {}),
  hostId: HostId,
  engine: LocalEngineState,
  requested: ExperienceMode | null,
): ExperienceOffer[] {
  const active = activeExperienceOf(resolveExperience(edition, hostId, engine === 'ready', requested), edition);
  const rovoraEdition = edition === 'rovora';
  const consumerEdition = edition === 'consumer';
  const onDesktopShell = hostId === 'desktop-shell';
  const developerReachable = consumerEdition && onDesktopShell;

  let developerAction: string | null;
  if (active === 'developer') developerAction = null;
  else if (rovoraEdition) developerAction = 'Developer is in the separate general desktop app.';
  else if (developerReachable) developerAction = null;
  else developerAction = developerHint(hostId, engine);

  return [
    {
      mode: 'starter',
      title: 'Starter',
      blurb: 'A focused chat experience with reviewed provider connections and no developer tooling.',
      active: active === 'starter',
      reachable: consumerEdition,
      action: rovoraEdition ? 'Starter is installed as the separate general app.' : null,
      awayLabel: rovoraEdition ? 'SEPARATE APP' : 'AVAILABLE',
    },
    {
      mode: 'developer',
      title: 'Developer',
      blurb: 'Projects, custom provider connections, terminal, harnesses, and MCP in one workspace.',
      active: active === 'developer',
      reachable: developerReachable,
      action: developerAction,
      awayLabel: developerAwayLabel(rovoraEdition, developerReachable, hostId, engine),
    },
    {
      mode: 'rovora',
      title: 'Rovora',
      blurb: 'The clinical workspace: clinic identity, clinical records, required audit, and managed Eden inference.',
      active: active === 'rovora',
      reachable: consumerEdition && onDesktopShell,
      action:
        rovoraEdition || (consumerEdition && onDesktopShell)
          ? null
          : 'Rovora is available in the native desktop app or the separate clinical application.',
      awayLabel: rovoraEdition ? 'THIS APP' : consumerEdition && onDesktopShell ? 'AVAILABLE' : 'SEPARATE APP',
    },
  ];
}

/** The stored request, falling back to the legacy app-mode key; unreadable storage is no request. */
export function readExperienceRequest(store: PreferenceStore): ExperienceMode | null {
  const stored = store.read(storageKeys.experience);
  if (isExperienceMode(stored)) return stored;
  const legacy = store.read(storageKeys.appMode);
  if (legacy === 'user') return 'starter';
  if (legacy === 'developer') return 'developer';
  return null;
}

/** The header that tells the chat service the active experience; nothing without one. */
export function experienceHeaders(activeMode: ExperienceMode | null): Record<string, string> {
  return activeMode === null ? {} : { [experienceHeaderName]: activeMode };
}

export interface ExperienceStore {
  getSnapshot(): ExperienceState;
  /** Returns its own dispose. */
  subscribe(listener: () => void): () => void;
  /** Follows the host's engine until the returned operation is called. */
  start(): () => void;
}

/**
 * The experience state as a framework-free store. The request is read once, here; after that only
 * `choose` changes it, and the engine state follows the host's engine while started.
 */
export function createExperienceStore(options: {
  edition: Edition | (string & {});
  host: Pick<HostAdapter, 'id' | 'localEngine'>;
  store: PreferenceStore;
}): ExperienceStore {
  const { edition, host, store } = options;
  let request = readExperienceRequest(store);
  let engineState = engineStateOf(host);
  const listeners = new Set<() => void>();

  const choose = (mode: ExperienceMode) => {
    const offer = snapshot.offers.find((o) => o.mode === mode);
    if (!offer?.reachable) return;
    request = mode;
    store.write(storageKeys.experience, mode);
    store.remove(storageKeys.appMode);
    update();
  };

  const compute = (): ExperienceState => {
    const offers = buildExperienceOffers(edition, host.id, engineState, request);
    const requestedOffer = request === null ? null : (offers.find((o) => o.mode === request) ?? null);
    return {
      activeMode: offers.find((o) => o.active)?.mode ?? null,
      offers,
      chosenMode: edition === 'rovora' ? 'rovora' : request,
      choose,
      checking: engineState === 'starting',
      mismatch: requestedOffer && !requestedOffer.active ? requestedOffer : null,
      engineState,
    };
  };

  let snapshot = compute();

  function update() {
    snapshot = compute();
    for (const listener of [...listeners]) listener();
  }

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    start() {
      const engine = host.localEngine;
      if (!engine) return () => undefined;
      const follow = (state: LocalEngineState) => {
        if (state === engineState) return;
        engineState = state;
        update();
      };
      const unsubscribe = engine.subscribe(follow);
      follow(engine.snapshot());
      return unsubscribe;
    },
  };
}
