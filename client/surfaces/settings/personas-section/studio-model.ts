// The persona studio as a view model: which persona is selected, the editable draft of it, whether
// the draft is saved, the open tab, the appearance editor and its preview. Every change goes
// through `edit`, which never changes a built-in persona: the first change to one saves a user
// copy in its place instead.
import type { ModelId } from '../../../model/catalogue-ids.ts';
import type { Persona, PersonaLocalModel, Silhouette, Temperament } from '../../../model/persona.ts';
import { copyOfPersona, type PersonaIdSource } from '../../../conversation/personas/new-persona.ts';
import { offeredPersonas } from '../../../conversation/personas/offering.ts';
import type { PersonaSnapshot, PersonaStore, SaveResult } from '../../../conversation/personas/store.ts';

export type StudioTab = 'model' | 'skills' | 'instructions' | 'context' | 'review';

export const studioTabs: readonly { id: StudioTab; label: string }[] = Object.freeze([
  { id: 'model', label: 'Model' },
  { id: 'skills', label: 'Skills' },
  { id: 'instructions', label: 'Instructions' },
  { id: 'context', label: 'Context' },
  { id: 'review', label: 'Review' },
]);

export type AppearancePreview =
  | { field: 'silhouette'; value: Silhouette }
  | { field: 'accent'; value: string }
  | { field: 'temperament'; value: Temperament };

export interface StudioState {
  /** The personas of the row: the listed ones whose model is offered. */
  row: readonly Persona[];
  selectedId: string;
  draft: Persona;
  saved: boolean;
  tab: StudioTab;
  appearanceOpen: boolean;
  preview: AppearancePreview | null;
  /** Whether the selected persona is the active one. */
  active: boolean;
}

export type PersonaEdit = (draft: Persona) => Persona;

export interface Studio {
  getSnapshot(): StudioState;
  subscribe(listener: () => void): () => void;
  select(id: string): void;
  edit(change: PersonaEdit): void;
  save(): SaveResult;
  create(): void;
  archive(): void;
  restore(id: string): void;
  /** The "Use persona" switch was pressed; settles once the persona is in use, or could not be. */
  toggleUse(): Promise<void>;
  setTab(tab: StudioTab): void;
  openAppearance(): void;
  closeAppearance(): void;
  setPreview(preview: AppearancePreview | null): void;
  dispose(): void;
}

// The edits the studio makes; each returns a new draft.
export const edits = {
  name: (name: string): PersonaEdit => (p) => ({ ...p, name }),
  role: (role: string): PersonaEdit => (p) => ({ ...p, role }),
  summary: (summary: string): PersonaEdit => (p) => ({ ...p, summary }),
  instructions: (systemPrompt: string): PersonaEdit => (p) => ({ ...p, voice: { ...p.voice, systemPrompt } }),
  responseStyle: (responseStyle: Persona['voice']['responseStyle']): PersonaEdit => (p) => ({ ...p, voice: { ...p.voice, responseStyle } }),
  /** Local chat on one runtime's model, keeping the thinking level. */
  localModel: (localModel: PersonaLocalModel): PersonaEdit => (p) => ({
    ...p,
    runtime: { kind: 'chat', modelId: 'local_chat', thinkingLevel: p.runtime.thinkingLevel, localModel: { ...localModel } },
  }),
  /** Keeps the thinking level; a cloud model carries no local model. */
  model: (modelId: ModelId): PersonaEdit => (p) => ({ ...p, runtime: { kind: 'chat', modelId, thinkingLevel: p.runtime.thinkingLevel } }),
  thinking: (thinkingLevel: Persona['runtime']['thinkingLevel']): PersonaEdit => (p) => ({ ...p, runtime: { ...p.runtime, thinkingLevel } }),
  toggleSkill: (skill: { id: string; revision: string }): PersonaEdit => (p) => {
    const on = p.loadout.skills.some((s) => s.id === skill.id);
    const skills = on ? p.loadout.skills.filter((s) => s.id !== skill.id) : [...p.loadout.skills, { id: skill.id, revision: skill.revision, enabled: true }];
    return { ...p, loadout: { skills } };
  },
  memory: (conversationMemory: Persona['context']['conversationMemory']): PersonaEdit => (p) => ({ ...p, context: { ...p.context, conversationMemory } }),
  appearance: (preview: AppearancePreview): PersonaEdit => (p) => ({ ...p, appearance: { ...p.appearance, [preview.field]: preview.value } }),
};

/** The appearance the large figure shows: the draft's, with the previewed value over it. */
export function shownAppearance(state: Pick<StudioState, 'draft' | 'preview'>): Persona['appearance'] {
  return state.preview ? { ...state.draft.appearance, [state.preview.field]: state.preview.value } : state.draft.appearance;
}

/** The connection catalogue's local fallback model, which a persona's own local model must become before it is used. */
export interface LocalSelector {
  selection(): PersonaLocalModel | null;
  select(local: PersonaLocalModel): Promise<boolean>;
}

export interface StudioOptions {
  personas: PersonaStore;
  offeredModelIds: readonly string[];
  ids: PersonaIdSource;
  local?: LocalSelector;
}

export function createStudio(options: StudioOptions): Studio {
  const { personas, offeredModelIds, ids, local } = options;
  const listeners = new Set<() => void>();
  const rowOf = (snapshot: PersonaSnapshot) => offeredPersonas(snapshot.listed, offeredModelIds);

  /** The active persona when the row shows it, else the row's first. */
  function opening(row: readonly Persona[], snapshot: PersonaSnapshot): Persona {
    return row.find((p) => p.id === snapshot.active.id) ?? row[0] ?? snapshot.active;
  }

  const first = personas.getSnapshot();
  const firstRow = rowOf(first);
  const start = opening(firstRow, first);
  let state: StudioState = {
    row: firstRow,
    selectedId: start.id,
    draft: start,
    saved: true,
    tab: 'model',
    appearanceOpen: false,
    preview: null,
    active: first.active.id === start.id,
  };
  // While the studio itself changes the store, it sets its own state afterwards.
  let applying = false;

  function set(patch: Partial<StudioState>) {
    const snapshot = personas.getSnapshot();
    const next = { ...state, ...patch };
    state = { ...next, row: rowOf(snapshot), active: snapshot.active.id === next.selectedId };
    for (const listener of [...listeners]) listener();
  }

  function selection(persona: Persona): Partial<StudioState> {
    return { selectedId: persona.id, draft: persona, saved: true, appearanceOpen: false, preview: null };
  }

  function whileApplying<T>(run: () => T): T {
    applying = true;
    try {
      return run();
    } finally {
      applying = false;
    }
  }

  /** Another window, or another view of this page, changed the personas. */
  function reconcile() {
    if (applying) return;
    const snapshot = personas.getSnapshot();
    const row = rowOf(snapshot);
    const stored = row.find((p) => p.id === state.selectedId);
    if (!stored) return set(selection(opening(row, snapshot)));
    // A saved draft follows its stored record; unsaved work is never thrown away.
    set(state.saved ? { draft: stored } : {});
  }

  // The studio hears the store only while something listens to it, so a view that goes away
  // leaves nothing behind, and one that comes back first catches up.
  let disposeStore: (() => void) | null = null;

  function save(): SaveResult {
    const result = whileApplying(() => personas.savePersona(state.draft));
    if (result.ok) set({ draft: result.persona, saved: true });
    return result;
  }

  return {
    getSnapshot: () => state,
    subscribe(listener) {
      listeners.add(listener);
      if (disposeStore === null) {
        disposeStore = personas.subscribe(reconcile);
        reconcile();
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0) disposeStore?.();
        if (listeners.size === 0) disposeStore = null;
      };
    },
    select(id) {
      const persona = state.row.find((p) => p.id === id);
      if (persona) set(selection(persona));
    },
    edit(change) {
      const { draft } = state;
      if (draft.source === 'user') return set({ draft: change(draft), saved: false });
      const wasActive = personas.getSnapshot().active.id === draft.id;
      const copy = copyOfPersona(change(draft), ids);
      whileApplying(() => {
        const result = personas.savePersona(copy);
        if (!result.ok) return;
        if (wasActive) personas.activatePersona(result.persona);
        set({ selectedId: result.persona.id, draft: result.persona, saved: true });
      });
    },
    save,
    create() {
      const persona = whileApplying(() => personas.createPersona());
      set({ ...selection(persona), tab: 'model' });
    },
    archive() {
      if (state.draft.source !== 'user') return;
      whileApplying(() => personas.archivePersona(state.selectedId));
      const snapshot = personas.getSnapshot();
      set(selection(opening(rowOf(snapshot), snapshot)));
    },
    restore(id) {
      whileApplying(() => personas.restorePersona(id));
      set({});
    },
    async toggleUse() {
      const snapshot = personas.getSnapshot();
      if (snapshot.active.id === state.selectedId) {
        const other = state.row.find((p) => p.id !== state.selectedId);
        if (other) whileApplying(() => personas.activatePersona(other));
        return set({});
      }
      if (state.draft.source === 'user' && !state.saved && !save().ok) return;
      const draft = state.draft;
      const own = draft.runtime.modelId === 'local_chat' ? draft.runtime.localModel : undefined;
      if (own && local) {
        const current = local.selection();
        // The selection's error is the catalogue's to show; the persona is simply not used.
        if ((current?.connection !== own.connection || current.model !== own.model) && !(await local.select(own))) return;
      }
      whileApplying(() => personas.activatePersona(draft));
      set(state.selectedId === draft.id ? { saved: true } : {});
    },
    setTab: (tab) => set({ tab }),
    openAppearance: () => set({ appearanceOpen: true }),
    closeAppearance: () => set({ appearanceOpen: false, preview: null }),
    setPreview: (preview) => set({ preview }),
    dispose() {
      disposeStore?.();
      disposeStore = null;
      listeners.clear();
    },
  };
}
