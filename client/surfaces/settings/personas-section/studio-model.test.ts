import { describe, expect, it } from 'vitest';
import { memoryStore } from '../../../frame/preferences.ts';
import { createPersonaStore } from '../../../conversation/personas/store.ts';
import { builtInPersona } from '../../../conversation/personas/built-ins.ts';
import { createStudio, edits, shownAppearance } from './studio-model.ts';

const doctorModels = ['seek_eu_lite', 'gemini_eu', 'seek_eu', 'claude_eu'];

function setUp(entries: Record<string, string> = {}, local?: Parameters<typeof createStudio>[0]['local']) {
  let n = 0;
  const storage = memoryStore(entries);
  const ids = { now: () => 1_700_000_000_000 + n++, random: () => 0.1 };
  const personas = createPersonaStore({ storage, ids, signals: { announce: () => {}, watchOtherWindows: () => () => {} } });
  const studio = createStudio({ personas, offeredModelIds: [...doctorModels, 'local_chat'], ids, ...(local ? { local } : {}) });
  // As a view would: the studio hears the store while someone listens to it.
  studio.subscribe(() => {});
  return { personas, studio, storage, state: () => studio.getSnapshot() };
}

describe('the persona studio', () => {
  it('opens on the active persona when the row shows it, else on the row\'s first', () => {
    expect(setUp().state()).toMatchObject({ selectedId: 'zevoz', tab: 'model', saved: true, active: true });
    expect(setUp({ 'halvera:active-persona:v1': 'muse' }).state().selectedId).toBe('muse');
    // Forge runs on GPT-4.1, which is not offered here.
    expect(setUp({ 'halvera:active-persona:v1': 'forge' }).state().selectedId).toBe('swift');
    expect(setUp().state().row.map((p) => p.id)).toStrictEqual(['swift', 'zevoz', 'sage', 'muse', 'ember']);
  });

  it('renaming the built-in Zevoz saves a user copy in its place, active as Zevoz was, and leaves Zevoz unchanged', () => {
    const { studio, personas, state } = setUp();
    studio.edit(edits.name('Zevoz 2'));
    const copy = state().draft;
    expect(copy).toMatchObject({ source: 'user', basePersonaId: 'zevoz', name: 'Zevoz 2', runtime: { modelId: 'gemini_eu' } });
    expect([state().selectedId, state().saved, personas.getSnapshot().active.id]).toStrictEqual([copy.id, true, copy.id]);
    expect(state().row.map((p) => p.name)).toStrictEqual(['Swift', 'Sage', 'Muse', 'Ember', 'Zevoz 2']);
    expect(builtInPersona('zevoz')!.name).toBe('Zevoz');
  });

  it('a change to a built-in that is not active keeps its name and leaves the active persona', () => {
    const { studio, personas, state } = setUp();
    studio.select('sage');
    studio.edit(edits.thinking('quick'));
    expect(state().draft).toMatchObject({ name: 'Sage', basePersonaId: 'sage', runtime: { thinkingLevel: 'quick', modelId: 'seek_eu' } });
    expect(personas.getSnapshot().active.id).toBe('zevoz');
  });

  it('a user persona\'s changes wait for "Save changes"; a model change keeps the thinking level', () => {
    const { studio, personas, state } = setUp();
    studio.create();
    const id = state().selectedId;
    studio.edit(edits.thinking('deep'));
    studio.edit(edits.model('claude_eu'));
    expect([state().saved, personas.getSnapshot().personas.find((p) => p.id === id)!.runtime.modelId]).toStrictEqual([false, 'gemini_eu']);
    expect(studio.save().ok).toBe(true);
    expect(personas.getSnapshot().personas.find((p) => p.id === id)!.runtime).toStrictEqual({ kind: 'chat', modelId: 'claude_eu', thinkingLevel: 'deep' });
    expect(state().saved).toBe(true);
  });

  it('toggles skills by id at their revision', () => {
    const { studio, state } = setUp();
    studio.create();
    studio.edit(edits.toggleSkill({ id: 'idea-garden', revision: '1.0.0' }));
    studio.edit(edits.toggleSkill({ id: 'plan-maker', revision: '1.0.0' }));
    studio.edit(edits.toggleSkill({ id: 'idea-garden', revision: '1.0.0' }));
    expect(state().draft.loadout.skills).toStrictEqual([{ id: 'plan-maker', revision: '1.0.0', enabled: true }]);
  });

  it('"Use persona" saves unsaved changes first; turned off on the active persona it activates the first other one', () => {
    const { studio, personas, state } = setUp();
    studio.create();
    studio.edit(edits.name('Clinic'));
    studio.toggleUse();
    expect([personas.getSnapshot().active.name, state().saved, state().active]).toStrictEqual(['Clinic', true, true]);
    studio.toggleUse();
    expect(personas.getSnapshot().active.id).toBe('swift');
  });

  it('archiving selects the active persona, or the row\'s first; the archive can be restored', () => {
    const { studio, personas, state } = setUp();
    studio.create();
    const id = state().selectedId;
    studio.archive();
    expect([state().selectedId, personas.getSnapshot().archived.map((p) => p.id)]).toStrictEqual(['zevoz', [id]]);
    studio.restore(id);
    expect(state().row.at(-1)!.id).toBe(id);
  });

  it('selecting another persona drops the draft, the open editor and the preview', () => {
    const { studio, state } = setUp();
    studio.create();
    studio.edit(edits.summary('unsaved'));
    studio.openAppearance();
    studio.setPreview({ field: 'accent', value: '#4f9c7a' });
    expect(shownAppearance(state()).accent).toBe('#4f9c7a');
    studio.select('sage');
    expect(state()).toMatchObject({ selectedId: 'sage', saved: true, appearanceOpen: false, preview: null });
  });

  it('follows a stored change to a saved draft, but keeps unsaved work', () => {
    const { studio, personas, state } = setUp();
    studio.create();
    const saved = state().draft;
    personas.savePersona({ ...saved, name: 'From elsewhere' });
    expect(state().draft.name).toBe('From elsewhere');
    studio.edit(edits.name('Mine'));
    personas.savePersona({ ...saved, name: 'Again elsewhere' });
    expect(state().draft.name).toBe('Mine');
  });
});
