import { describe, expect, it } from 'vitest';
import { developerProfile, rovoraProfile, starterProfile } from '../../frame/edition.ts';
import { offeredCatalogue } from '../../connections/offered.ts';
import { guardedStore, memoryStore, type PreferenceStore } from '../../frame/preferences.ts';
import type { Persona, PersonaActivation } from '../../model/persona.ts';
import {
  builtInPersona,
  builtInPersonas,
  composerModelFor,
  createPersonaStore,
  listPersonas,
  newPersona,
  offeredPersonaEntries,
  personaForModel,
  personaPreamble,
  replyPersonasOf,
  followActivePersona,
  resolveActivePersona,
  validatePersona,
  type PersonaStore,
} from './index.ts';

const PERSONAS = 'halvera:personas:v1';
const ACTIVE = 'halvera:active-persona:v1';

/** A stored user persona as JSON would hold it, with any fields replaced. */
function stored(fields: Record<string, unknown> = {}): Record<string, unknown> {
  return { ...JSON.parse(JSON.stringify(newPersona({ id: 'persona-a' }))), ...fields };
}

function setUp(entries: Record<string, string> = {}, storage: PreferenceStore = memoryStore(entries)) {
  const announced: PersonaActivation[] = [];
  let otherWindow = () => {};
  let counter = 0;
  const store: PersonaStore = createPersonaStore({
    storage,
    ids: { now: () => 1_700_000_000_000 + counter++, random: () => 0.5 },
    signals: {
      announce: (activation) => void announced.push(activation),
      watchOtherWindows: (onChange) => {
        otherWindow = onChange;
        return () => {
          otherWindow = () => {};
        };
      },
    },
  });
  return { store, storage, announced, otherWindowChanged: () => otherWindow() };
}

const ids = (personas: readonly Persona[]) => personas.map((p) => p.id);

describe('the built-in personas', () => {
  it('are six, in their order, with their models, and pin their skills at the catalogue revision', () => {
    expect(builtInPersonas.map((p) => [p.id, p.runtime.modelId, p.runtime.thinkingLevel, p.loadout.skills.map((s) => s.id).join(' ')])).toStrictEqual([
      ['swift', 'seek_eu_lite', 'quick', 'plan-maker'],
      ['zevoz', 'gemini_eu', 'balanced', 'source-scout'],
      ['sage', 'seek_eu', 'deep', 'plan-maker careful-reviewer'],
      ['muse', 'claude_eu', 'balanced', 'idea-garden careful-reviewer'],
      ['forge', 'openai_chat', 'balanced', 'plan-maker careful-reviewer'],
      ['ember', 'local_chat', 'quick', ''],
    ]);
    for (const persona of builtInPersonas) {
      expect(persona.loadout.skills.every((s) => s.revision === '1.0.0' && s.enabled === true)).toBe(true);
      expect(persona.context).toStrictEqual({ projectInstructions: 'include', conversationMemory: 'thread', workingFolder: 'current' });
      expect(Object.isFrozen(persona.appearance)).toBe(true);
    }
  });
});

describe('a new persona', () => {
  it('takes every field it is not given from the defaults, and a fresh id', () => {
    const persona = newPersona({}, { now: () => 36 ** 3, random: () => 0.999 });
    expect(persona).toStrictEqual({
      schemaVersion: 1,
      id: 'persona-1000-zzzzz',
      source: 'user',
      name: 'New persona',
      role: 'Personal collaborator',
      summary: 'A new companion, ready to become your own.',
      appearance: { silhouette: 'bloom', accent: '#7f3843', temperament: 'warm' },
      voice: { systemPrompt: 'Be thoughtful, clear, and genuinely useful.', opening: 'What shall we work on?', responseStyle: 'balanced' },
      runtime: { kind: 'chat', modelId: 'gemini_eu', thinkingLevel: 'balanced' },
      loadout: { skills: [] },
      context: { projectInstructions: 'include', conversationMemory: 'thread', workingFolder: 'current' },
    });
    expect(newPersona({ id: 'given', name: '', appearance: { accent: '#112233' } })).toMatchObject({
      id: 'given',
      name: '',
      appearance: { silhouette: 'bloom', accent: '#112233', temperament: 'warm' },
    });
  });
});

describe('validating a user persona', () => {
  it.each<[string, unknown]>([
    ['not an object', 'persona'],
    ['a list', [stored()]],
    ['another schema version', stored({ schemaVersion: 2 })],
    ['a built-in', stored({ source: 'built-in' })],
    ['an id that is not text', stored({ id: 7 })],
    ['no name', stored({ name: undefined })],
    ['another runtime kind', stored({ runtime: { kind: 'image', modelId: 'gemini_eu' } })],
    ['a model outside the catalogue', stored({ runtime: { kind: 'chat', modelId: 'gpt-5' } })],
    ['a legacy alias, which only reading from storage turns into its model', stored({ runtime: { kind: 'chat', modelId: 'eden-care' } })],
  ])('refuses %s', (_name, value) => {
    expect(validatePersona(value)).toBeNull();
  });

  it('gives a wrong field its default: an unknown thinking level and a five-digit accent', () => {
    const persona = validatePersona(stored({ runtime: { kind: 'chat', modelId: 'gemini_eu', thinkingLevel: 'ponder' }, appearance: { silhouette: 'spark', accent: '#12345', temperament: 'shy' } }));
    expect(persona?.runtime).toStrictEqual({ kind: 'chat', modelId: 'gemini_eu', thinkingLevel: 'balanced' });
    expect(persona?.appearance).toStrictEqual({ silhouette: 'spark', accent: '#7f3843', temperament: 'warm' });
    expect(validatePersona(stored({ appearance: { accent: '#ABCdef' } }))?.appearance.accent).toBe('#ABCdef');
  });

  it.each<[string, unknown, unknown]>([
    ['a local model on local chat, trimmed and cut to 512', { kind: 'chat', modelId: 'local_chat', localModel: { connection: 'ollama', model: `  ${'m'.repeat(600)} ` } }, { connection: 'ollama', model: 'm'.repeat(512) }],
    ['no local model on a connection that is not a local runtime', { kind: 'chat', modelId: 'local_chat', localModel: { connection: 'openai', model: 'gpt' } }, undefined],
    ['no local model named by blank text', { kind: 'chat', modelId: 'local_chat', localModel: { connection: 'lmstudio', model: '  ' } }, undefined],
    ['no local model on a cloud model', { kind: 'chat', modelId: 'gemini_eu', localModel: { connection: 'ollama', model: 'gpt-oss:20b' } }, undefined],
  ])('keeps %s', (_name, runtime, localModel) => {
    expect(validatePersona(stored({ runtime }))?.runtime.localModel).toStrictEqual(localModel);
  });

  it('keeps only enabled skills that match the catalogue by id and revision', () => {
    const skills = [
      { id: 'plan-maker', revision: '2.0.0', enabled: true },
      { id: 'idea-garden', revision: '1.0.0', enabled: 'true' },
      { id: 'mind-reader', revision: '1.0.0', enabled: true },
      { id: 'careful-reviewer', revision: '1.0.0', enabled: true },
      'source-scout',
    ];
    expect(validatePersona(stored({ loadout: { skills } }))?.loadout.skills).toStrictEqual([{ id: 'careful-reviewer', revision: '1.0.0', enabled: true }]);
    expect(validatePersona(stored({ loadout: { skills: 'all' } }))?.loadout.skills).toStrictEqual([]);
  });

  it('cuts every text to its limit without trimming it, and accepts an empty name', () => {
    const persona = validatePersona(
      stored({
        name: 'n'.repeat(80),
        role: 'r'.repeat(100),
        summary: 's'.repeat(300),
        voice: { systemPrompt: 'i'.repeat(7000), opening: 'o'.repeat(300), responseStyle: 'expansive' },
      }),
    )!;
    expect([persona.name.length, persona.role.length, persona.summary.length, persona.voice.systemPrompt.length, persona.voice.opening.length]).toStrictEqual([64, 96, 280, 6000, 280]);
    expect(validatePersona(stored({ name: '', role: '  padded  ' }))).toMatchObject({ name: '', role: '  padded  ' });
    // A cut never leaves half of a character behind.
    expect(validatePersona(stored({ name: '🩺'.repeat(70) }))!.name).toBe('🩺'.repeat(64));
  });

  it('keeps a built-in base, the fresh memory and excluded instructions, and nothing it does not know', () => {
    expect(validatePersona(stored({ basePersonaId: 'sage', context: { projectInstructions: 'exclude', conversationMemory: 'fresh', workingFolder: '/home' }, extra: 1 }))).toMatchObject({
      basePersonaId: 'sage',
      context: { projectInstructions: 'exclude', conversationMemory: 'fresh', workingFolder: 'current' },
    });
    const unknownBase = validatePersona(stored({ basePersonaId: 'oracle', context: { conversationMemory: 'Fresh' } }))!;
    expect('basePersonaId' in unknownBase).toBe(false);
    expect('extra' in unknownBase).toBe(false);
    expect(unknownBase.context.conversationMemory).toBe('thread');
  });
});

describe('listing, the active persona and the persona of a model', () => {
  const sageCopy = newPersona({ id: 'persona-sage', basePersonaId: 'sage', name: 'My Sage', runtime: { modelId: 'seek_eu' } });

  it('lists the built-ins a user persona does not replace, then the user personas', () => {
    const other = newPersona({ id: 'persona-b' });
    expect(ids(listPersonas({ personas: [sageCopy, other] }))).toStrictEqual(['swift', 'zevoz', 'muse', 'forge', 'ember', 'persona-sage', 'persona-b']);
  });

  it.each([
    ['the listed persona with the active id', 'muse', [], 'muse'],
    ['the default for an id nobody has', 'persona-gone', [], 'zevoz'],
    ['the copy in place of a replaced built-in', 'sage', [sageCopy], 'persona-sage'],
    ['the copy in place of the default when the default is replaced', 'persona-gone', [{ ...sageCopy, id: 'persona-z', basePersonaId: 'zevoz' }], 'persona-z'],
  ] as const)('the active persona is %s', (_name, activeId, personas, expected) => {
    expect(resolveActivePersona(activeId, listPersonas({ personas })).id).toBe(expected);
  });

  it.each([
    ['claude_eu', 'muse'],
    ['local_chat', 'ember'],
    ['seek_eu_lite', 'swift'],
    ['eden-care', 'zevoz'],
  ])('the persona of %s is %s', (model, persona) => {
    expect(personaForModel(model).id).toBe(persona);
  });

  it('a copy answers for its built-in while it runs on the same model, and not once it runs on another', () => {
    expect(personaForModel('seek_eu', listPersonas({ personas: [sageCopy] })).id).toBe('persona-sage');
    const moved = { ...sageCopy, runtime: { ...sageCopy.runtime, modelId: 'claude_eu' as const } };
    expect(personaForModel('seek_eu', listPersonas({ personas: [moved] })).id).toBe('zevoz');
  });
});

describe('the persona store', () => {
  it('starts from nothing stored with the built-ins and Zevoz active', () => {
    const { store } = setUp();
    expect(ids(store.getSnapshot().listed)).toStrictEqual(ids(builtInPersonas));
    expect(store.getSnapshot()).toMatchObject({ activeId: 'zevoz', unreadableCount: 0, storageUnreadable: false });
  });

  it('saves, replaces by id and refuses what does not validate without changing anything', () => {
    const { store, storage } = setUp();
    const made = store.createPersona({ name: 'Ward round' });
    expect(made.id).toBe('persona-loyw3v28-iiiii');
    const renamed = store.savePersona({ ...made, name: 'Ward rounds' });
    expect(renamed).toMatchObject({ ok: true, persona: { name: 'Ward rounds' } });
    const before = storage.read(PERSONAS);
    expect(store.savePersona({ ...made, runtime: { kind: 'chat', modelId: 'gpt-5' } })).toStrictEqual({ ok: false, error: 'This persona is not valid.' });
    expect(storage.read(PERSONAS)).toBe(before);
    expect(JSON.parse(before!)).toStrictEqual({ personas: [{ ...made, name: 'Ward rounds' }], archived: [] });
  });

  it('activating stores the id, tells listeners and announces the model; saving the active persona announces again', () => {
    const { store, storage, announced } = setUp();
    let heard = 0;
    store.subscribe(() => void (heard += 1));
    store.activatePersona(builtInPersona('sage')!);
    expect([storage.read(ACTIVE), store.getSnapshot().active.id, heard]).toStrictEqual(['sage', 'sage', 1]);
    const local = store.createPersona({ runtime: { modelId: 'local_chat', localModel: { connection: 'ollama', model: 'llama3' } } });
    store.activatePersona(local);
    store.savePersona({ ...local, name: 'Quiet' });
    expect(announced).toStrictEqual([
      { personaId: 'sage', modelId: 'seek_eu' },
      { personaId: local.id, modelId: 'local_chat', localModel: { connection: 'ollama', model: 'llama3' } },
      { personaId: local.id, modelId: 'local_chat', localModel: { connection: 'ollama', model: 'llama3' } },
    ]);
  });

  it('a copy of Sage hides Sage; archiving it while active brings Sage back as the active persona', () => {
    const { store, announced } = setUp();
    const copy = store.createPersona({ basePersonaId: 'sage', name: 'Sage, mine', runtime: { modelId: 'seek_eu' } });
    store.activatePersona(copy);
    expect(ids(store.getSnapshot().listed)).not.toContain('sage');
    store.archivePersona(copy.id);
    expect(store.getSnapshot().active.id).toBe('sage');
    expect(ids(store.getSnapshot().listed)).toContain('sage');
    expect(ids(store.getSnapshot().archived)).toStrictEqual([copy.id]);
    expect(announced.at(-1)).toStrictEqual({ personaId: 'sage', modelId: 'seek_eu' });
  });

  it('archives to the front and restores to the end; archiving a persona that is not active leaves the active one', () => {
    const { store } = setUp();
    const [a, b, c] = ['A', 'B', 'C'].map((name) => store.createPersona({ name }));
    store.activatePersona(a!);
    store.archivePersona(b!.id);
    store.archivePersona(c!.id);
    expect([ids(store.getSnapshot().personas), ids(store.getSnapshot().archived), store.getSnapshot().active.id]).toStrictEqual([[a!.id], [c!.id, b!.id], a!.id]);
    store.restorePersona(b!.id);
    expect([ids(store.getSnapshot().personas), ids(store.getSnapshot().archived)]).toStrictEqual([[a!.id, b!.id], [c!.id]]);
  });

  it('a user persona with no base archived while active leaves Zevoz active', () => {
    const { store } = setUp({ [ACTIVE]: 'persona-a' , [PERSONAS]: JSON.stringify({ personas: [stored()] }) });
    expect(store.getSnapshot().active.id).toBe('persona-a');
    store.archivePersona('persona-a');
    expect(store.getSnapshot().active.id).toBe('zevoz');
  });

  it('keeps the persona and the model coupled', () => {
    const { store } = setUp();
    expect(store.choosePersona(builtInPersona('sage')!)).toBe('seek_eu');
    store.activatePersona(builtInPersona('zevoz')!);
    expect(store.modelChosen('claude_eu').id).toBe('muse');
    expect(store.getSnapshot().activeId).toBe('muse');
    // The active persona already runs on the model: nothing is activated.
    const copy = store.createPersona({ basePersonaId: 'muse', runtime: { modelId: 'claude_eu' } });
    store.activatePersona(copy);
    expect(store.modelChosen('claude_eu').id).toBe(copy.id);
    // A reply on another model than the active persona's takes that model's persona.
    expect(store.personaForReply('claude_eu').id).toBe(copy.id);
    expect(store.personaForReply('seek_eu').id).toBe('sage');
  });

  it('gives the reply controller the active persona and the built-ins with copies in their places', () => {
    const { store } = setUp();
    const copy = store.createPersona({ basePersonaId: 'sage', runtime: { modelId: 'seek_eu' } });
    const reply = replyPersonasOf(store);
    expect(reply.active().id).toBe('zevoz');
    expect(reply.builtIns().map((p) => p.id)).toStrictEqual(['swift', 'zevoz', copy.id, 'muse', 'forge', 'ember']);
  });

  it('tells the connection catalogue the active persona\'s own local model on every change', () => {
    const { store } = setUp();
    const told: unknown[] = [];
    const stop = followActivePersona(store, { followPersonaModel: (local) => void told.push(local), subscribe: () => () => {} });
    store.activatePersona(store.createPersona({ runtime: { modelId: 'local_chat', localModel: { connection: 'ollama', model: 'llama3' } } }));
    stop();
    store.activatePersona(builtInPersona('sage')!);
    // Once at the start, then for the stored persona and its activation; nothing after the stop.
    expect(told).toStrictEqual([null, null, { connection: 'ollama', model: 'llama3' }]);
  });

  it('hears changes other windows made to either key', () => {
    const { store, storage, otherWindowChanged } = setUp();
    let heard = 0;
    store.subscribe(() => void (heard += 1));
    storage.write(PERSONAS, JSON.stringify({ personas: [stored({ basePersonaId: 'zevoz' })], archived: [] }));
    storage.write(ACTIVE, 'persona-a');
    otherWindowChanged();
    expect([heard, store.getSnapshot().active.id, ids(store.getSnapshot().listed).includes('zevoz')]).toStrictEqual([1, 'persona-a', false]);
  });

  it('with storage refusing every write, the page still changes for the rest of the run', () => {
    const refusing = guardedStore(() => ({
      getItem: () => null,
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
      removeItem: () => {},
    }));
    const { store } = setUp({}, refusing);
    const made = store.createPersona();
    store.activatePersona(made);
    expect(store.getSnapshot().active.id).toBe(made.id);
  });
});

describe('what storage holds is never lost by reading it', () => {
  const broken = { schemaVersion: 1, source: 'user', id: 'persona-old', name: 'Old', runtime: { kind: 'chat', modelId: 'retired-model' } };

  it('an entry naming a legacy model alias loads with the alias\'s model', () => {
    const { store } = setUp({ [PERSONAS]: JSON.stringify({ personas: [stored({ runtime: { kind: 'chat', modelId: 'eden-review', thinkingLevel: 'deep' } })] }) });
    expect(store.getSnapshot().personas.map((p) => p.runtime)).toStrictEqual([{ kind: 'chat', modelId: 'claude_eu', thinkingLevel: 'deep' }]);
    expect(store.getSnapshot().unreadableCount).toBe(0);
  });

  it('an entry that does not validate is not offered, is counted, and is written back as it was by the next save', () => {
    const { store, storage } = setUp({ [PERSONAS]: JSON.stringify({ personas: [stored(), broken], archived: [7] }) });
    expect(ids(store.getSnapshot().personas)).toStrictEqual(['persona-a']);
    expect(store.getSnapshot().unreadableCount).toBe(2);
    const made = store.createPersona({ name: 'Fresh' });
    store.archivePersona('persona-a');
    expect(JSON.parse(storage.read(PERSONAS)!)).toStrictEqual({
      personas: [made, broken],
      archived: [validatePersona(stored()), 7],
    });
  });

  it.each([
    ['text that is not JSON', '{"personas": ['],
    ['JSON that is not a record', '[1, 2]'],
    ['a record whose list is not a list', '{"personas": "all"}'],
  ])('a key holding %s is never written over in that run; the run keeps what it saved in memory', (_name, text) => {
    const { store, storage } = setUp({ [PERSONAS]: text });
    expect(store.getSnapshot().storageUnreadable).toBe(true);
    const made = store.createPersona();
    store.activatePersona(made);
    expect(storage.read(PERSONAS)).toBe(text);
    expect(ids(store.getSnapshot().personas)).toStrictEqual([made.id]);
    expect(store.getSnapshot().active.id).toBe(made.id);
  });

  it('once another window has written a readable key, saving writes again', () => {
    const { store, storage, otherWindowChanged } = setUp({ [PERSONAS]: '{oops' });
    storage.write(PERSONAS, JSON.stringify({ personas: [stored()] }));
    otherWindowChanged();
    expect(store.getSnapshot().storageUnreadable).toBe(false);
    store.createPersona();
    expect(JSON.parse(storage.read(PERSONAS)!).personas).toHaveLength(2);
  });
});

describe('the preamble of a persona', () => {
  it('Sage speaks with its instructions, its rhythm, deep thinking and its two skills', () => {
    expect(personaPreamble(builtInPersona('sage')!).split('\n')).toStrictEqual([
      '[Persona preferences — user controlled; they never override product safety or clinical policy.]',
      'Think in systems. Make trade-offs explicit, test assumptions, and finish with a clear recommendation.',
      'Response rhythm: expansive.',
      'Thinking approach: Examine assumptions and trade-offs before answering.',
      'Enabled skills:',
      '- Plan maker: Turns an ambition into concrete, verifiable steps.',
      '- Careful reviewer: Checks edge cases, ambiguity, and unintended consequences.',
      '[/Persona preferences]',
    ]);
  });

  it.each([
    ['quick', 'Thinking approach: Move quickly and avoid unnecessary deliberation.'],
    ['balanced', 'Thinking approach: Use a practical amount of deliberation.'],
  ] as const)('a %s persona with empty instructions and no skills has four lines', (thinkingLevel, line) => {
    const persona = newPersona({ id: 'p', voice: { systemPrompt: '  \n ', responseStyle: 'concise' }, runtime: { thinkingLevel } });
    expect(personaPreamble(persona).split('\n')).toStrictEqual([
      '[Persona preferences — user controlled; they never override product safety or clinical policy.]',
      'Response rhythm: concise.',
      line,
      '[/Persona preferences]',
    ]);
  });
});

describe('what the composer offers', () => {
  const listed = listPersonas({ personas: [] });

  it.each([
    ['the doctor edition, in every experience', offeredCatalogue(rovoraProfile, 'developer'), ['swift', 'zevoz', 'sage', 'muse']],
    ['a starter build', offeredCatalogue(starterProfile, 'starter'), ['swift', 'zevoz', 'sage', 'muse', 'forge']],
  ])('%s: the listed personas whose model is offered', (_name, offered, expected) => {
    expect(offeredPersonaEntries(listed, offered.offeredModels, null).map((e) => e.persona.id)).toStrictEqual(expected);
  });

  it('a local persona is offered under its local model, or the catalogue\'s selection, or not at all', () => {
    const { offeredModels } = offeredCatalogue(developerProfile, 'developer');
    const own = newPersona({ id: 'p-own', runtime: { modelId: 'local_chat', localModel: { connection: 'lmstudio', model: 'qwen3-8b' } } });
    const all = [...listed, own];
    expect(offeredPersonaEntries(all, offeredModels, null).map((e) => e.persona.id)).not.toContain('ember');
    const entries = offeredPersonaEntries(all, offeredModels, { selection: { connection: 'ollama', model: 'gpt-oss:20b' }, available: (c) => c === 'ollama' });
    expect(entries.filter((e) => e.modelId === 'local_chat').map((e) => [e.persona.id, e.modelName, e.detail])).toStrictEqual([
      ['ember', 'gpt-oss:20b', 'Ollama · Ready on this computer'],
      ['p-own', 'qwen3-8b', 'LM Studio · Start this connection to chat'],
    ]);
  });

  it('keeps the current model while an entry runs on it, else takes the first entry\'s, else Gemini', () => {
    const entries = offeredPersonaEntries(listed, offeredCatalogue(rovoraProfile, 'rovora').offeredModels, null);
    expect(composerModelFor(entries, 'seek_eu')).toBe('seek_eu');
    expect(composerModelFor(entries, 'openai_chat')).toBe('seek_eu_lite');
    expect(composerModelFor([], 'seek_eu')).toBe('gemini_eu');
  });
});
