// The skills saved in this run, per store: newest first, one entry per id. A skill whose save
// failed is still here for as long as the client runs.
import type { SavedSkill } from '../../model/skill.ts';

export interface SavedSkillCache {
  list(): readonly SavedSkill[];
  /** Puts the skill first, in place of an older entry with its id, and tells the listeners. */
  put(skill: SavedSkill): void;
  subscribe(listener: () => void): () => void;
  /** Empties the cache (the temporary session's store was cleared) and tells the listeners. */
  clear(): void;
}

export function createSavedSkillCache(): SavedSkillCache {
  let skills: readonly SavedSkill[] = Object.freeze([]);
  const listeners = new Set<() => void>();
  const changed = (next: readonly SavedSkill[]) => {
    skills = Object.freeze(next);
    for (const listener of [...listeners]) listener();
  };
  return {
    list: () => skills,
    put: (skill) => changed([skill, ...skills.filter((entry) => entry.id !== skill.id)]),
    subscribe(listener) {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
    clear: () => changed([]),
  };
}

/** One cache per store, made when first asked for; the store object is the key. */
export interface SavedSkillCaches {
  cacheFor(store: object): SavedSkillCache;
}

export function createSavedSkillCaches(): SavedSkillCaches {
  const caches = new WeakMap<object, SavedSkillCache>();
  return {
    cacheFor(store) {
      let cache = caches.get(store);
      if (!cache) {
        cache = createSavedSkillCache();
        caches.set(store, cache);
      }
      return cache;
    },
  };
}
