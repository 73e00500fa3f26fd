// The scene owner the conversation surface shows on its root, read from the active frame.
import type { SceneMark } from './model/scene-gate.ts';

export function readSceneMark(root: ParentNode | null): SceneMark | null {
  const element = root?.querySelector<HTMLElement>('.conversation-frame [data-conversation-scene-owner]');
  if (!element) return null;
  return { owner: element.dataset.conversationSceneOwner ?? 'rest', phase: element.dataset.conversationScenePhase ?? 'rest' };
}
