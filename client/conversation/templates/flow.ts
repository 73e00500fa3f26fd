// "Make into template" from the offer to the saved skill. The draft is remembered under the
// offer's inquiry ids for as long as the client runs: an offer answered after a restart finds no
// draft, so its answer is recorded as any other and no skill is saved.
import type { InquiryAnswer } from '../../model/inquiry.ts';
import type { SavedSkill } from '../../model/skill.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import type { TemplateHandOff } from '../inquiry/answer.ts';
import { deriveTemplateDraft, type TemplateDraft, type TemplateSource } from './derive.ts';
import { finishTemplate } from './finish.ts';
import type { LocalTurn } from './local-turn.ts';
import { templateOfferText } from './offer.ts';
import type { SavedSkillCache } from './skill-cache.ts';

export interface SkillStore {
  saveSkill(skill: SavedSkill): Promise<void>;
}

export interface TemplateFlowDeps {
  /** The conversation's id and name; null when no record is known (the name is then derived). */
  conversation(conversationId: string): TemplateSource | null;
  items(conversationId: string): readonly VerevuruzItem[];
  writeLocalAssistantTurn(conversationId: string, text: string): LocalTurn;
  /** The store that serves the conversation, and that store's saved-skills cache. */
  skillsFor(conversationId: string): { store: SkillStore; cache: SavedSkillCache };
}

export interface TemplateOffer {
  draft: TemplateDraft;
  turn: LocalTurn;
}

export interface TemplateFlow extends TemplateHandOff {
  makeTemplateOffer(conversationId: string): TemplateOffer;
  /** The skill an answer completed, or null when its draft is not (or no longer) remembered. */
  finish(inquiryId: string, answer: InquiryAnswer, now: number): SavedSkill | null;
}

export function createTemplateFlow(deps: TemplateFlowDeps): TemplateFlow {
  const drafts = new Map<string, TemplateDraft>();

  return {
    makeTemplateOffer(conversationId) {
      const source = deps.conversation(conversationId) ?? { id: conversationId, name: '' };
      const draft = deriveTemplateDraft(source, deps.items(conversationId));
      const turn = deps.writeLocalAssistantTurn(conversationId, templateOfferText(draft));
      for (const inquiry of turn.inquiries) drafts.set(inquiry.id, draft);
      return { draft, turn };
    },

    isTemplateOffer: (inquiryId) => drafts.has(inquiryId),

    finish(inquiryId, answer, now) {
      const draft = drafts.get(inquiryId);
      if (!draft) return null;
      drafts.delete(inquiryId);
      const skill = finishTemplate(draft, answer.answers, now);
      const { store, cache } = deps.skillsFor(draft.sourceWorkspaceId);
      cache.put(skill);
      void store.saveSkill(skill).catch(() => undefined);
      return skill;
    },
  };
}
