import { describe, expect, it } from 'vitest';
import {
  buildExperienceOffers,
  createExperienceStore,
  experienceHeaders,
  readExperienceRequest,
  resolveExperience,
  type ExperienceOffer,
} from './experience.ts';
import type { LocalEngineHandle, LocalEngineState } from './host.ts';
import { guardedStore, memoryStore } from './preferences.ts';

const summary = (offers: ExperienceOffer[]) =>
  offers.map((o) => `${o.mode}:${o.active ? 'active' : '-'}:${o.reachable ? 'reachable' : '-'}:${o.awayLabel}`);

describe('resolving the experience, nothing stored and no local engine', () => {
  it.each([
    ['rovora', 'desktop-shell', { kind: 'ready', experience: 'rovora', selectedBy: 'artifact' }, 'rovora', []],
    ['rovora', 'mobile-shell', { kind: 'ready', experience: 'rovora', selectedBy: 'artifact' }, 'rovora', []],
    ['rovora', 'browser', { kind: 'ready', experience: 'rovora', selectedBy: 'artifact' }, 'rovora', []],
    ['rovora', 'command-line', { kind: 'fault' }, null, []],
    ['consumer', 'desktop-shell', { kind: 'ready', experience: 'starter', selectedBy: 'default' }, 'starter', ['starter', 'developer', 'rovora']],
    ['consumer', 'mobile-shell', { kind: 'ready', experience: 'starter', selectedBy: 'default' }, 'starter', ['starter']],
    ['consumer', 'browser', { kind: 'ready', experience: 'starter', selectedBy: 'default' }, 'starter', ['starter']],
    ['consumer', 'command-line', { kind: 'fault' }, null, ['starter']],
    ['cli', 'command-line', { kind: 'setup-required', experience: 'developer' }, null, []],
    ['cli', 'desktop-shell', { kind: 'fault' }, null, []],
  ])('%s edition on %s', (edition, host, resolution, active, reachable) => {
    const result = resolveExperience(edition, host, false, null);
    const shape =
      result.kind === 'ready'
        ? { kind: result.kind, experience: result.profile.experience, selectedBy: result.selectedBy }
        : result.kind === 'setup-required'
          ? { kind: result.kind, experience: result.profile.experience }
          : { kind: result.kind };
    expect(shape).toStrictEqual(resolution);
    const offers = buildExperienceOffers(edition, host, 'absent', null);
    expect(offers.find((o) => o.active)?.mode ?? null).toBe(active);
    expect(offers.filter((o) => o.reachable).map((o) => o.mode)).toStrictEqual(reachable);
  });

  it('a fault names the artifact and the platform', () => {
    expect(resolveExperience('rovora', 'command-line', false, null)).toStrictEqual({
      kind: 'fault',
      reason: 'artifact-host-mismatch',
      artifact: 'rovora',
      platform: 'cli',
    });
  });

  it('the command-line edition is ready once the local engine is', () => {
    expect(resolveExperience('cli', 'command-line', true, null)).toMatchObject({ kind: 'ready', selectedBy: 'artifact', profile: { artifact: 'cli', experience: 'developer' } });
  });
});

describe('what the user asked for', () => {
  it.each([
    ['consumer', 'desktop-shell', 'rovora', { kind: 'ready', selectedBy: 'user', profile: { experience: 'rovora', platform: 'desktop' } }],
    ['consumer', 'browser', 'rovora', { kind: 'unavailable', requested: 'rovora', reason: 'different-app', fallback: { experience: 'starter', files: { kind: 'export-only' } } }],
    ['consumer', 'mobile-shell', 'developer', { kind: 'unavailable', requested: 'developer', reason: 'desktop-only', fallback: { experience: 'starter', files: { kind: 'none' } } }],
    ['consumer', 'desktop-shell', 'developer', { kind: 'ready', selectedBy: 'user', profile: { experience: 'developer', artifact: 'general' } }],
    ['consumer', 'browser', 'developer', { kind: 'setup-required', missing: ['local-engine'], profile: { experience: 'developer' } }],
    ['consumer', 'browser', 'starter', { kind: 'ready', selectedBy: 'user', profile: { experience: 'starter' } }],
    ['rovora', 'desktop-shell', 'developer', { kind: 'ready', selectedBy: 'artifact', profile: { experience: 'rovora' } }],
  ] as const)('%s on %s asking for %s', (edition, host, requested, expected) => {
    expect(resolveExperience(edition, host, false, requested)).toMatchObject(expected);
  });
});

describe('the three offers', () => {
  it('the doctor build on the desktop host: only Rovora, active, nothing reachable', () => {
    expect(buildExperienceOffers('rovora', 'desktop-shell', 'absent', null)).toStrictEqual([
      {
        mode: 'starter',
        title: 'Starter',
        blurb: 'A focused chat experience with reviewed provider connections and no developer tooling.',
        active: false,
        reachable: false,
        action: 'Starter is installed as the separate general app.',
        awayLabel: 'SEPARATE APP',
      },
      {
        mode: 'developer',
        title: 'Developer',
        blurb: 'Projects, custom provider connections, terminal, harnesses, and MCP in one workspace.',
        active: false,
        reachable: false,
        action: 'Developer is in the separate general desktop app.',
        awayLabel: 'SEPARATE APP',
      },
      {
        mode: 'rovora',
        title: 'Rovora',
        blurb: 'The clinical workspace: clinic identity, clinical records, required audit, and managed Eden inference.',
        active: true,
        reachable: false,
        action: null,
        awayLabel: 'THIS APP',
      },
    ]);
  });

  it.each<[string, string, LocalEngineState, string | null, string | null, string]>([
    ['consumer', 'mobile-shell', 'absent', 'developer', 'Developer is available in the macOS and Windows app.', 'DESKTOP ONLY'],
    ['consumer', 'browser', 'starting', null, 'Developer tools are getting ready.', 'GETTING READY'],
    ['consumer', 'browser', 'failed', null, 'Developer tools did not start. Restart Halvera and try again; your chats are safe.', 'NOT READY'],
    ['consumer', 'browser', 'ready', null, 'Developer tools are available in the macOS and Windows app.', 'AVAILABLE'],
    ['consumer', 'browser', 'absent', null, 'Developer tools are available in the macOS and Windows app.', 'DESKTOP TOOLS'],
    ['consumer', 'desktop-shell', 'absent', null, null, 'AVAILABLE'],
    ['consumer', 'desktop-shell', 'absent', 'developer', null, 'AVAILABLE'],
  ])('developer offer: %s on %s with the engine %s and %s stored', (edition, host, engine, requested, action, label) => {
    const developer = buildExperienceOffers(edition, host, engine, requested as never)[1]!;
    expect([developer.action, developer.awayLabel]).toStrictEqual([action, label]);
  });

  it('Rovora from a plain browser points at the other apps', () => {
    const offers = buildExperienceOffers('consumer', 'browser', 'absent', 'rovora');
    expect(offers[2]).toMatchObject({ active: false, reachable: false, awayLabel: 'SEPARATE APP', action: 'Rovora is available in the native desktop app or the separate clinical application.' });
    expect(summary(offers)).toStrictEqual(['starter:active:reachable:AVAILABLE', 'developer:-:-:DESKTOP TOOLS', 'rovora:-:-:SEPARATE APP']);
  });

  it('the developer offer is active in the developer experience even where a browser cannot reach it', () => {
    const offers = buildExperienceOffers('cli', 'command-line', 'ready', null);
    expect(offers[1]).toMatchObject({ active: true, reachable: false, action: null });
  });
});

describe('the stored request', () => {
  it.each([
    [{ 'pocketparley:experience': 'developer' }, 'developer'],
    [{ 'pocketparley:experience': 'rovora', 'pocketparley:appMode': 'user' }, 'rovora'],
    [{ 'pocketparley:appMode': 'user' }, 'starter'],
    [{ 'pocketparley:experience': 'clinic', 'pocketparley:appMode': 'developer' }, 'developer'],
    [{ 'pocketparley:appMode': 'admin' }, null],
    [{}, null],
  ])('%j reads as %s', (entries, request) => {
    expect(readExperienceRequest(memoryStore(entries))).toBe(request);
  });

  it('unreadable storage is no request', () => {
    const blocked = guardedStore(() => {
      throw new Error('SecurityError');
    });
    expect(readExperienceRequest(blocked)).toBeNull();
  });
});

function engine(initial: LocalEngineState) {
  let state = initial;
  const listeners = new Set<(s: LocalEngineState) => void>();
  const handle: LocalEngineHandle = {
    snapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
  return {
    handle,
    set(next: LocalEngineState) {
      state = next;
      for (const l of listeners) l(next);
    },
    listening: () => listeners.size,
  };
}

describe('the experience state', () => {
  it('doctor build with "developer" stored: Rovora stays active, the Developer offer is the mismatch, choosing it does nothing', () => {
    const store = memoryStore({ 'pocketparley:experience': 'developer' });
    const experience = createExperienceStore({ edition: 'rovora', host: { id: 'desktop-shell', localEngine: null }, store });
    const state = experience.getSnapshot();
    expect(state).toMatchObject({ activeMode: 'rovora', chosenMode: 'rovora', checking: false, engineState: 'absent' });
    expect(state.mismatch?.mode).toBe('developer');
    state.choose('developer');
    expect(experience.getSnapshot()).toBe(state);
    expect(store.entries()).toStrictEqual({ 'pocketparley:experience': 'developer' });
  });

  it('doctor build with "rovora" stored or nothing stored has no mismatch', () => {
    for (const entries of [{ 'pocketparley:experience': 'rovora' }, {}] as Record<string, string>[]) {
      const experience = createExperienceStore({ edition: 'rovora', host: { id: 'desktop-shell', localEngine: null }, store: memoryStore(entries) });
      expect(experience.getSnapshot().mismatch).toBeNull();
    }
  });

  it('consumer on the desktop: choosing Developer stores it, drops the legacy key and makes it active', () => {
    const store = memoryStore({ 'pocketparley:appMode': 'user' });
    const experience = createExperienceStore({ edition: 'consumer', host: { id: 'desktop-shell', localEngine: null }, store });
    let told = 0;
    const dispose = experience.subscribe(() => told++);
    expect(experience.getSnapshot()).toMatchObject({ activeMode: 'starter', chosenMode: 'starter', mismatch: null });
    experience.getSnapshot().choose('developer');
    expect(experience.getSnapshot()).toMatchObject({ activeMode: 'developer', chosenMode: 'developer' });
    expect(store.entries()).toStrictEqual({ 'pocketparley:experience': 'developer' });
    expect(told).toBe(1);
    dispose();
    experience.getSnapshot().choose('starter');
    expect(told).toBe(1);
  });

  it('a choice still takes effect in memory when storage refuses it', () => {
    const blocked = guardedStore(() => {
      throw new Error('SecurityError');
    });
    const experience = createExperienceStore({ edition: 'consumer', host: { id: 'desktop-shell', localEngine: null }, store: blocked });
    experience.getSnapshot().choose('rovora');
    expect(experience.getSnapshot().activeMode).toBe('rovora');
  });

  it('consumer on the mobile shell with "developer" stored falls back to Starter and shows the mismatch', () => {
    const experience = createExperienceStore({
      edition: 'consumer',
      host: { id: 'mobile-shell', localEngine: null },
      store: memoryStore({ 'pocketparley:experience': 'developer' }),
    });
    const state = experience.getSnapshot();
    expect(state.activeMode).toBe('starter');
    expect(state.mismatch).toMatchObject({ mode: 'developer', awayLabel: 'DESKTOP ONLY', action: 'Developer is available in the macOS and Windows app.' });
  });

  it('follows the host engine while started and lets go of it afterwards', () => {
    const localEngine = engine('starting');
    const experience = createExperienceStore({ edition: 'cli', host: { id: 'command-line', localEngine: localEngine.handle }, store: memoryStore() });
    expect(experience.getSnapshot()).toMatchObject({ activeMode: null, checking: true, engineState: 'starting' });
    const stop = experience.start();
    localEngine.set('ready');
    expect(experience.getSnapshot()).toMatchObject({ activeMode: 'developer', checking: false, engineState: 'ready' });
    stop();
    expect(localEngine.listening()).toBe(0);
    localEngine.set('failed');
    expect(experience.getSnapshot().engineState).toBe('ready');
  });

  it('picks up an engine change that happened before it started', () => {
    const localEngine = engine('starting');
    const experience = createExperienceStore({ edition: 'cli', host: { id: 'command-line', localEngine: localEngine.handle }, store: memoryStore() });
    localEngine.set('ready');
    experience.start();
    expect(experience.getSnapshot().engineState).toBe('ready');
  });
});

describe('the experience header', () => {
  it('carries the active mode, and is left out without one', () => {
    expect(experienceHeaders('rovora')).toStrictEqual({ 'x-halvera-experience': 'rovora' });
    expect(experienceHeaders(null)).toStrictEqual({});
  });
});
