import { describe, expect, it } from 'vitest';
import { CHAT, createHarness, exchange } from './harness.test-support.ts';

const sentText = (request: { request: { messages: { content: string }[] } }) => request.request.messages.map((m) => m.content).join('\n');

describe('the people of a conversation in its prompts', () => {
  it('a participant registered after the first exchange is replaced in the next request, in the earlier turns too', async () => {
    const h = await createHarness();
    await exchange(h, 'Her husband Emeka Obi rang. Pieter Jansen came along.', 'Noted.');
    const before = h.board.getSnapshot().workspaces.find((w) => w.id === CHAT)!.participants!;
    h.board.setParticipants(CHAT, [...before, { id: 'k', workspaceId: CHAT, canonicalName: 'Pieter Jansen', role: 'care-team', safeIdentifier: 'NURSE' }]);

    await h.replies.sendMessage(CHAT, 'Should Pieter Jansen call back?');
    const request = await h.chat.nextRequest();
    expect(sentText(request)).not.toMatch(/Pieter|Jansen/);
    expect(request.request.messages.at(-1)!.content).toContain('Should NURSE call back?');
    expect(request.request.messages[0]!.content).toContain('NURSE came along');
    request.complete();
    await h.replies.whenIdle();
  });

  it('the preview is what the send then sends, a find kept in clear stays so in that message only, and previewing changes nothing', async () => {
    const h = await createHarness();
    await exchange(h, 'Her husband Emeka called.', 'Noted.');
    const text = 'Mara Lindqvist says her husband Emeka will call at 14:00.';
    const itemsBefore = h.items().length;

    const plain = await h.replies.previewMessage(CHAT, text);
    expect(plain?.content).toContain('SYN-1 says her husband [PERSON_1] will call');
    expect(plain?.unregisteredPeople).toEqual([{ original: 'Emeka', placeholder: '[PERSON_1]', foundBy: 'cue' }]);
    const kept = await h.replies.previewMessage(CHAT, text, { keepInClear: ['emeka'] });
    expect(kept?.content).toContain('SYN-1 says her husband Emeka will call');
    expect(h.items()).toHaveLength(itemsBefore);
    expect(h.chat.requests).toHaveLength(1);

    await h.replies.sendMessage(CHAT, text, { keepInClear: ['emeka'] });
    const request = await h.chat.nextRequest();
    expect(request.request.messages.at(-1)!.content).toBe(kept!.content);
    // The earlier turn that names him still goes with its placeholder.
    expect(request.request.messages[0]!.content).toContain('husband [PERSON_1] called');
    request.complete();
    await h.replies.whenIdle();

    // The next message is de-identified in full again.
    await h.replies.sendMessage(CHAT, 'Is her husband Emeka coming?');
    const next = await h.chat.nextRequest();
    expect(sentText(next)).not.toContain('Emeka');
    next.complete();
    await h.replies.whenIdle();
  });

  it('has nothing to preview for an empty message', async () => {
    const h = await createHarness();
    expect(await h.replies.previewMessage(CHAT, '   ')).toBeNull();
  });
});
