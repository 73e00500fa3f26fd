// The offer written into a conversation and answered through the reply controller, over the real
// board, memory store and reply parser (the chat stream is the harness's fake chat stream).
import { describe, expect, it } from 'vitest';
import type { QuestionSetInquiry } from '../../model/inquiry.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';
import { assistantTurnId, inquiryAnswerTurnId, isLocalAssistantTurnId, localAssistantTurnId } from '../../model/ids.ts';
import { offersRegenerate } from '../reply/failures.ts';
import { CHAT, T0, createHarness, exchange, replyItems, type FakeReply, type Harness } from '../reply/harness.test-support.ts';
import { projectTurnItem } from '../turns/projection.ts';
import { createSavedSkillCache } from './skill-cache.ts';

const offerInquiry = (item: VerevuruzItem): QuestionSetInquiry => {
  const block = item.blocks?.find((entry) => entry.type === 'inquiry');
  if (block?.type !== 'inquiry' || block.inquiry.kind !== 'question-set') throw new Error('no question set on the offer');
  return block.inquiry;
};

async function conversationWithOneExchange(h: Harness) {
  await exchange(h, 'Prepare the visit brief.', 'Here is the brief. It covers two weeks.');
  const before = h.items().at(-1)!;
  const offer = h.replies.makeTemplateOffer(CHAT);
  return { before, offer, item: h.item(offer.turn.turn.id) };
}

const answerAll = (h: Harness, inquiry: QuestionSetInquiry, optionIds: string[]) =>
  h.replies.answerInquiry(inquiry.id, {
    kind: 'answer',
    answers: inquiry.questions.map((question, i) => ({ questionId: question.id, selected: [{ optionId: optionIds[i] ?? 'opt-1' }] })),
  });

describe('making a conversation into a template', () => {
  it('writes a completed assistant turn of its own, stored without a request, that the next message does not follow', async () => {
    const h = await createHarness();
    const { before, offer, item } = await conversationWithOneExchange(h);
    const at = new Date(h.clock.now).toISOString();
    expect(offer.turn.turn.id).toMatch(new RegExp(`^turn-${h.clock.now.toString(36)}-[0-9a-z]{4}$`));
    expect(item).toMatchObject({
      turnId: item.id,
      actorId: 'assistant',
      authorRole: 'assistant',
      parentTurnId: item.id,
      sequence: before.sequence! + 1,
      lifecycle: 'stored',
      generation: { status: 'complete', startedAt: at, completedAt: at },
      createdAt: at,
      name: 'Halvera One',
      title: 'Halvera One',
      content: `Let's turn "Sleep review" into something you can run again.`,
    });
    expect(offerInquiry(item).title).toBe('Make "Sleep review" into a template');
    await offer.turn.stored;
    expect((await h.storedTurns()).find((turn) => turn.id === item.id)).toMatchObject({ parentTurnId: item.id, lifecycle: 'stored' });
    expect(h.chat.requests).toHaveLength(1);

    await h.replies.sendMessage(CHAT, 'And one more thing.');
    const next = h.items().at(-2)!;
    expect([next.content, next.parentTurnId]).toEqual(['And one more thing.', before.turnId]);
  });

  it('offers no "Regenerate": no request made the offer, and regenerating it changes nothing', async () => {
    const h = await createHarness();
    const { before, item } = await conversationWithOneExchange(h);
    expect(projectTurnItem(item).map(offersRegenerate)).toEqual([false]);
    expect(projectTurnItem(before).map(offersRegenerate)).toEqual([true]);
    expect(await h.replies.regenerateReply(CHAT, item.id)).toBe('not-found');
    expect([h.item(item.id).blocks, h.chat.requests.length]).toEqual([item.blocks, 1]);
    const ids = [localAssistantTurnId(T0, () => 0.99), 'turn-local-abc-0', assistantTurnId(T0), inquiryAnswerTurnId(T0), 'turn-on-lost-board'];
    expect(ids.map(isLocalAssistantTurnId)).toEqual([true, false, false, false, false]);
  });

  it('answering the set saves the skill in the store and the cache, then asks for a reply as any answer does', async () => {
    const h = await createHarness();
    const { item } = await conversationWithOneExchange(h);
    const inquiry = offerInquiry(item);
    const heard: number[] = [];
    h.replies.savedSkillsFor(CHAT).subscribe(() => heard.push(h.replies.savedSkillsFor(CHAT).list().length));
    // "Ask each time" for replay, "Keep it fixed" for confirmation.
    const outcome = await answerAll(h, inquiry, ['opt-2', 'opt-1']);
    expect(outcome.kind).toBe('answered');
    const [skill] = await h.store.listSkills();
    expect(skill).toMatchObject({
      name: 'Sleep review',
      summary: 'Here is the brief.',
      steps: ['Respond: Here is the brief.'],
      sourceWorkspaceId: CHAT,
      version: 1,
      parameters: [
        { label: 'Replay the same steps every time', kind: 'single' },
        { label: 'Confirm before each step runs', kind: 'single', fixedValue: 'No' },
      ],
    });
    expect(skill!.parameters).not.toContainEqual(expect.objectContaining({ fixedValue: 'Yes' }));
    expect(h.replies.savedSkillsFor(CHAT).list()).toEqual([skill]);
    expect(heard).toEqual([1]);
    const request = await h.chat.nextRequest();
    expect(request.request.messages.at(-1)?.content).toMatch(/\[answers\]\n- Should "Replay the same steps every time" stay fixed, .* — Ask each time/);
    expect(await h.auditActions()).toContain('inquiry-answered');
  });

  it('the reply to the answer, and each message after it, still sees the conversation before the offer', async () => {
    const h = await createHarness();
    await exchange(h, 'The patient slept four hours.', 'Short sleep, most nights this week.');
    await exchange(h, 'What should the brief cover?', 'A first draft of the brief.');
    // Regenerating leaves the first draft superseded behind the reply that took its place.
    expect(await h.replies.regenerateReply(CHAT, replyItems(h).at(-1)!.id)).toBeNull();
    const regenerated = await h.chat.nextRequest();
    regenerated.delta('The brief covers two weeks.');
    regenerated.complete();
    await h.replies.whenIdle();
    const history = [
      ['user', 'The patient slept four hours.'],
      ['assistant', 'Short sleep, most nights this week.'],
      ['user', 'What should the brief cover?'],
      ['assistant', 'The brief covers two weeks.'],
    ];
    // The message being answered carries the persona's preamble in front of it.
    const sent = (request: FakeReply) => request.request.messages.map((message) => [message.role, message.content]);

    const offer = h.replies.makeTemplateOffer(CHAT);
    await answerAll(h, offerInquiry(h.item(offer.turn.turn.id)), []);
    const answered = await h.chat.nextRequest();
    expect(sent(answered)).toEqual([
      ...history,
      ['assistant', expect.stringMatching(/^Let's turn "Sleep review" into something you can run again\./)],
      ['user', expect.stringContaining('[answers]')],
    ]);
    answered.delta('Saved as a template.');
    answered.complete();
    await h.replies.whenIdle();

    await h.replies.sendMessage(CHAT, 'And one more thing.');
    const later = sent(await h.chat.nextRequest());
    expect([later.slice(0, 4), later.slice(-2)]).toEqual([history, [['assistant', 'Saved as a template.'], ['user', expect.stringMatching(/\n\nAnd one more thing\.$/)]]]);
    expect(later).toHaveLength(8);
    expect((await h.storedTurns()).find((turn) => turn.id === offer.turn.turn.id)?.parentTurnId).toBe(offer.turn.turn.id);
  });

  it.each([
    ['"Not now"', { kind: 'dismiss' as const }],
    ['every question skipped', { kind: 'answer' as const, answers: [{ questionId: 'q-1', skipped: true }, { questionId: 'q-2', skipped: true }] }],
  ])('a dismissed offer (%s) saves nothing and asks for no reply', async (_label, decision) => {
    const h = await createHarness();
    const { item } = await conversationWithOneExchange(h);
    expect((await h.replies.answerInquiry(offerInquiry(item).id, decision)).kind).toBe('settled');
    expect(offerInquiry(h.item(item.id)).state).toBe('dismissed');
    expect([await h.store.listSkills(), h.replies.savedSkillsFor(CHAT).list(), h.chat.requests.length]).toEqual([[], [], 1]);
  });

  it('after a restart the draft is gone: the answer is recorded and answered, no skill is saved, and the thread still follows the turn before the offer', async () => {
    const first = await createHarness();
    const { before, item } = await conversationWithOneExchange(first);
    await first.settle();
    const restarted = await createHarness({ items: first.items(), turns: await first.storedTurns() });
    expect((await answerAll(restarted, offerInquiry(item), [])).kind).toBe('answered');
    await restarted.chat.nextRequest();
    expect([await restarted.store.listSkills(), restarted.replies.savedSkillsFor(CHAT).list()]).toEqual([[], []]);

    const again = await createHarness({ items: first.items(), turns: await first.storedTurns() });
    await again.replies.sendMessage(CHAT, 'Back again.');
    expect(again.items().find((entry) => entry.content === 'Back again.')?.parentTurnId).toBe(before.turnId);
  });

  it('a skill whose save fails stays in the cache for this run; an offer the store refuses stays on the board', async () => {
    const h = await createHarness({
      wrapStore: (store) => ({
        ...store,
        saveSkill: () => Promise.reject(new Error('quota')),
        appendTurn: (turn) => (turn.authorId === 'assistant' && turn.parentTurnId === turn.id ? Promise.reject(new Error('quota')) : store.appendTurn(turn)),
      }),
    });
    const { offer, item } = await conversationWithOneExchange(h);
    await offer.turn.stored;
    expect(h.item(item.id).lifecycle).toBe('stored');
    await answerAll(h, offerInquiry(item), []);
    await h.settle();
    expect(await h.store.listSkills()).toEqual([]);
    expect(h.replies.savedSkillsFor(CHAT).list().map((skill) => skill.name)).toEqual(['Sleep review']);
  });

  it('an empty conversation still offers, and saves a skill with the single fallback step', async () => {
    const h = await createHarness();
    const offer = h.replies.makeTemplateOffer(CHAT);
    expect(offer.turn.turn.sequence).toBe(1);
    await answerAll(h, offerInquiry(h.item(offer.turn.turn.id)), []);
    const [skill] = await h.store.listSkills();
    expect(skill).toMatchObject({ steps: [expect.stringMatching(/^Repeat this conversation as previously run/)], summary: 'Repeats 1 step from this conversation.' });
    expect(skill!.createdAt).toBe(new Date(T0).toISOString());
  });
});

describe('the saved-skills cache', () => {
  it('keeps one entry per id, newest first, tells its listeners and empties on clear', () => {
    const cache = createSavedSkillCache();
    const skill = (id: string, name: string) => ({ id, name, summary: '', steps: [], parameters: [], sourceWorkspaceId: CHAT, createdAt: '', version: 1 as const });
    let heard = 0;
    const stop = cache.subscribe(() => (heard += 1));
    cache.put(skill('a', 'first'));
    cache.put(skill('b', 'second'));
    cache.put(skill('a', 'first again'));
    expect(cache.list().map((entry) => entry.name)).toEqual(['first again', 'second']);
    cache.clear();
    stop();
    cache.put(skill('c', 'unheard'));
    expect([heard, cache.list().length]).toEqual([4, 1]);
  });
});
