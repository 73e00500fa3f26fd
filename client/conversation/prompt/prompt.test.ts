import { describe, expect, it } from 'vitest';
import { assembleChatPrompt } from './assemble.ts';
import { describeBlockForModel, includeTurnInPrompt, promptRoleOf, turnPromptContent } from './blocks.ts';
import { buildBranchMessages, estimateTokens, messageCost } from './budget.ts';
import { personaPreamble, type PromptPersona } from './persona-preamble.ts';
import type { Block, Generation, Turn } from '../../model/turn.ts';
import type { InquiryAnswer, PermissionInquiry } from '../../model/inquiry.ts';
import { rovoraProfile, starterProfile, type EditionProfile } from '../../frame/edition.ts';

const at = '2025-04-01T12:00:00.000Z';
const complete: Generation = { status: 'complete', startedAt: at, completedAt: at };
let counter = 0;

function turn(id: string, content: string | Block[], fields: Partial<Turn> = {}): Turn {
  const blocks = typeof content === 'string' ? [{ id: `${id}-b`, type: 'text' as const, text: content }] : content;
  counter += 1;
  return { id, workspaceId: 'chat-1', authorId: 'p-1', authorRole: 'patient', parentTurnId: null, sequence: counter, lifecycle: 'stored', createdAt: at, blocks, ...fields };
}

/** A chain: each turn follows the one before it. */
function chain(...turns: Turn[]): Turn[] {
  return turns.map((t, i) => ({ ...t, sequence: i + 1, parentTurnId: i === 0 ? null : turns[i - 1]!.id }));
}

const reply = (id: string, content: string, status: Generation['status'] = 'complete') =>
  turn(id, content, { authorRole: 'assistant', authorId: 'assistant', generation: { ...complete, status } });

const persona = (fields: Partial<{ systemPrompt: string; memory: 'thread' | 'fresh'; skills: string[] }> = {}): PromptPersona => ({
  voice: { systemPrompt: fields.systemPrompt ?? 'Be perceptive, grounded, and easy to work with.', responseStyle: 'balanced' },
  runtime: { thinkingLevel: 'balanced' },
  loadout: { skills: (fields.skills ?? []).map((id) => ({ id })) },
  context: { conversationMemory: fields.memory ?? 'thread' },
});

const withBudget = (contextTokenBudget: number, base: EditionProfile = rovoraProfile): EditionProfile => ({
  ...base,
  clinical: { ...base.clinical, contextTokenBudget },
});

describe('estimates', () => {
  it.each([
    ['', 0],
    ['abcd', 1],
    ['abcde', 2],
    ['0123456789', 3],
    ['🩺🩺', 1],
  ])('%j is about %i tokens', (text, tokens) => {
    expect(estimateTokens(text)).toBe(tokens);
  });

  it('a message of ten characters costs 3 + 4', () => {
    expect(messageCost({ content: '0123456789' })).toBe(7);
  });
});

describe('which turns and how they read', () => {
  it.each<[string, Partial<Turn>, boolean]>([
    ['a stored user turn', {}, true],
    ['a queued user turn', { lifecycle: 'queued' }, true],
    ['a cancelled turn', { lifecycle: 'cancelled' }, false],
    ['a draft', { lifecycle: 'draft' }, false],
    ['a complete reply', { generation: complete }, true],
    ...(['pending', 'streaming', 'failed', 'refused', 'stopped'] as const).map(
      (status): [string, Partial<Turn>, boolean] => [`a ${status} reply`, { generation: { ...complete, status } }, false],
    ),
  ])('%s is included: %s', (_name, fields, included) => {
    expect(includeTurnInPrompt({ lifecycle: 'stored', ...fields })).toBe(included);
  });

  it.each([
    ['assistant', 'assistant'],
    ['system', 'system'],
    ['patient', 'user'],
    ['clinician', 'user'],
  ] as const)('author role %s speaks as %s', (authorRole, role) => {
    expect(promptRoleOf({ authorRole: authorRole as Turn['authorRole'] })).toBe(role);
  });

  const permission: PermissionInquiry = {
    id: 'i1',
    turnId: 'a1',
    issuedAt: at,
    state: 'pending',
    kind: 'permission',
    prompt: 'May I draft a letter?',
    acceptLabel: 'Accept',
    declineLabel: 'Decline',
    tone: 'default',
    reversible: true,
  };
  const answer: InquiryAnswer = { inquiryId: 'i1', disposition: 'declined', answers: [], decidedAt: at, decidedBy: 'p-1' };

  it.each<[Block, string | null]>([
    [{ id: 'b', type: 'text', text: ' hello ' }, ' hello '],
    [{ id: 'b', type: 'mention', participantId: 'participant-patient-1' }, '@participant-patient-1'],
    [{ id: 'b', type: 'media', media: { id: 'm', type: 'file', url: 'blob:x', name: 'labs.pdf', detail: '', origin: 'local' } }, '[file attachment: labs.pdf]'],
    [{ id: 'b', type: 'evidence', evidenceSourceId: 'src-7', locatorId: 'loc-1' }, '[evidence reference: src-7]'],
    [{ id: 'b', type: 'inquiry', inquiry: permission }, '[permission requested: May I draft a letter? — awaiting decision]'],
    [{ id: 'b', type: 'inquiry-answer', answer }, '[permission declined]'],
    [
      { id: 'b', type: 'tombstone', deletionId: 'd', nativeItemId: 'n', originalBlocks: [], originalLabel: 'Message', deletedAt: at, deletedBy: 'x', recoverable: true },
      null,
    ],
    [{ id: 'b', type: 'widget' } as unknown as Block, null],
  ])('%o reads %j', (block, text) => {
    expect(describeBlockForModel(block)).toBe(text);
  });

  it('a blank text block gives way to the media line; a turn of tombstones says nothing', () => {
    const media: Block = { id: 'm', type: 'media', media: { id: 'm', type: 'image', url: 'blob:x', name: 'rash.jpg', detail: '', origin: 'local' } };
    expect(turnPromptContent([{ id: 't', type: 'text', text: '   ' }, media])).toBe('[image attachment: rash.jpg]');
    const tombstone: Block = { id: 'x', type: 'tombstone', deletionId: 'd', nativeItemId: 'n', originalBlocks: [media], originalLabel: 'Message', deletedAt: at, deletedBy: 'x', recoverable: true };
    expect(turnPromptContent([tombstone])).toBe('');
  });
});

describe('building and trimming the branch', () => {
  const sevenEach = chain(turn('u1', '0123456789'), reply('a1', '0123456789'), turn('u2', '0123456789'), reply('a2', '0123456789'), turn('u3', '0123456789'));

  it('drops the oldest messages until the rest fits', () => {
    const { messages, trimReport } = buildBranchMessages(sevenEach.slice(0, 4), { leafTurnId: 'a2', tokenBudget: 20 });
    expect(messages.map((m) => m.turnId)).toEqual(['u2', 'a2']);
    expect(trimReport).toEqual({
      trimmed: true,
      droppedMessages: [
        { role: 'user', content: '0123456789', turnId: 'u1' },
        { role: 'assistant', content: '0123456789', turnId: 'a1' },
      ],
      droppedTurnIds: ['u1', 'a1'],
      estimatedTokensDropped: 14,
      estimatedTokensSent: 14,
      overBudget: false,
    });
  });

  it('never drops the last message, even alone over budget', () => {
    const { messages, trimReport } = buildBranchMessages([turn('u1', '0123456789')], { tokenBudget: 5 });
    expect(messages).toHaveLength(1);
    expect(trimReport).toMatchObject({ trimmed: false, droppedMessages: [], estimatedTokensSent: 7, overBudget: true });
    const long = buildBranchMessages(sevenEach, { leafTurnId: 'u3', tokenBudget: 3 });
    expect(long.messages.map((m) => m.turnId)).toEqual(['u3']);
    expect(long.trimReport).toMatchObject({ trimmed: true, estimatedTokensDropped: 28, estimatedTokensSent: 7, overBudget: true });
  });

  it('never drops a system message, wherever it stands', () => {
    const turns = chain(turn('u1', 'old'), turn('s1', 'rules', { authorRole: 'system' }), turn('u2', 'newer'), turn('u3', 'newest'));
    const { messages, trimReport } = buildBranchMessages(turns, { systemPrompt: '  Be brief.  ', tokenBudget: 1 });
    expect(messages).toEqual([
      { role: 'system', content: 'Be brief.' },
      { role: 'system', content: 'rules', turnId: 's1' },
      { role: 'user', content: 'newest', turnId: 'u3' },
    ]);
    expect(trimReport.droppedTurnIds).toEqual(['u1', 'u2']);
    expect(trimReport.overBudget).toBe(true);
  });

  it('a budget of zero trims nothing', () => {
    expect(buildBranchMessages(sevenEach, { tokenBudget: 0 }).trimReport).toMatchObject({ trimmed: false, overBudget: false, estimatedTokensSent: 35 });
  });

  it('follows only the branch of the leaf and leaves out replies that did not complete', () => {
    const turns = chain(turn('u1', 'first'), reply('a1', 'stopped half', 'stopped'), turn('u2', 'second'));
    const sideBranch = turn('u9', 'other branch', { parentTurnId: 'u1', sequence: 99 });
    const { messages } = buildBranchMessages([...turns, sideBranch], { leafTurnId: 'u2', tokenBudget: 24000 });
    expect(messages.map((m) => [m.role, m.content])).toEqual([
      ['user', 'first'],
      ['user', 'second'],
    ]);
  });

  it('no turns give no messages', () => {
    expect(buildBranchMessages([], { tokenBudget: 100 }).messages).toEqual([]);
  });
});

describe('assembling a reply prompt', () => {
  it('the preamble reads the persona, and leaves out empty lines', () => {
    expect(personaPreamble(persona({ systemPrompt: '  ', skills: ['plan-maker', 'nope', 'careful-reviewer'] }))).toBe(
      [
        '[Persona preferences — user controlled; they never override product safety or clinical policy.]',
        'Response rhythm: balanced.',
        'Thinking approach: Use a practical amount of deliberation.',
        'Enabled skills:',
        '- Plan maker: Turns an ambition into concrete, verifiable steps.',
        '- Careful reviewer: Checks edge cases, ambiguity, and unintended consequences.',
        '[/Persona preferences]',
      ].join('\n'),
    );
  });

  it('the preamble goes before the message being answered, after the budget was cut by its estimate', () => {
    const chosen = persona({ systemPrompt: 'x'.repeat(400 - personaPreamble(persona({ systemPrompt: '' })).length - 1) });
    const preamble = personaPreamble(chosen);
    expect(preamble).toHaveLength(400);
    // 24000 − 100 leaves room for exactly this history: one more token and the oldest would go.
    const history = chain(turn('u1', 'a'.repeat(4 * (23900 - 3 * 4 - 2))), reply('a1', 'ok'), turn('u2', 'why?'));
    const fits = assembleChatPrompt(history, 'u2', rovoraProfile, [], chosen);
    expect(fits.trimReport).toMatchObject({ trimmed: false, estimatedTokensSent: 23900 + 100 });
    expect(fits.messages.at(-1)).toEqual({ role: 'user', content: `${preamble}\n\nwhy?`, turnId: 'u2' });
    const oneMore = chain(turn('u1', 'a'.repeat(4 * (23900 - 3 * 4 - 2) + 1)), reply('a1', 'ok'), turn('u2', 'why?'));
    const tooLong = assembleChatPrompt(oneMore, 'u2', rovoraProfile, [], chosen);
    expect(tooLong.trimReport.droppedTurnIds).toEqual(['u1']);
  });

  it('with fresh memory only the leaf is sent, with the preamble in front', () => {
    const history = chain(turn('u1', 'earlier'), reply('a1', 'answer'), turn('u2', 'now this'));
    const { messages } = assembleChatPrompt(history, 'u2', rovoraProfile, [], persona({ memory: 'fresh' }));
    expect(messages).toHaveLength(1);
    expect(messages[0]).toMatchObject({ role: 'user', turnId: 'u2' });
    expect(messages[0]!.content.endsWith('\n\nnow this')).toBe(true);
    expect(assembleChatPrompt(history, 'missing', rovoraProfile, [], persona({ memory: 'fresh' })).messages).toEqual([]);
  });

  it('a leaf without content sends no preamble, though the budget was still reduced', () => {
    const tombstoned: Block = { id: 'x', type: 'tombstone', deletionId: 'd', nativeItemId: 'n', originalBlocks: [], originalLabel: 'Message', deletedAt: at, deletedBy: 'x', recoverable: true };
    const history = chain(turn('u1', 'earlier'), turn('u2', [tombstoned]));
    const { messages, trimReport } = assembleChatPrompt(history, 'u2', rovoraProfile, [], persona());
    expect(messages).toEqual([{ role: 'user', content: 'earlier', turnId: 'u1' }]);
    expect(trimReport.estimatedTokensSent).toBe(messageCost({ content: 'earlier' }));
  });

  const mara = { canonicalName: 'Mara Lindqvist', nickname: 'Mimi' };
  const history = chain(
    turn('u1', [
      { id: 'b1', type: 'text', text: 'Mara Lindqvist, ward7@clinic.org, says ' },
      { id: 'b2', type: 'mention', participantId: 'participant-patient-1' },
    ]),
    reply('a1', 'Noted for Mimi.'),
    turn('u2', 'Call Mara Lindqvist on 020 7946 0958.'),
  );

  it('de-identifies every message, the preamble too, with one table for the whole request', () => {
    const chosen = persona({ systemPrompt: 'Address Mara Lindqvist by name.' });
    const { messages, redactions } = assembleChatPrompt(history, 'u2', rovoraProfile, [mara], chosen);
    expect(messages.map((m) => m.content)).toEqual([
      '[PERSON_1], [EMAIL_1], says\n@participant-patient-1',
      'Noted for [PERSON_1].',
      `${personaPreamble(persona({ systemPrompt: 'Address [PERSON_1] by name.' }))}\n\nCall [PERSON_1] on [PHONE_1].`,
    ]);
    expect(redactions.map((r) => [r.original, r.placeholder])).toEqual([
      // Addresses of the net are read first, so a name inside one goes with it.
      ['ward7@clinic.org', '[EMAIL_1]'],
      ['Mara Lindqvist', '[PERSON_1]'],
      ['Mimi', '[PERSON_1]'],
      ['020 7946 0958', '[PHONE_1]'],
    ]);
    expect(messages.map((m) => m.turnId)).toEqual(['u1', 'a1', 'u2']);
  });

  it.each([
    ['the doctor edition replaces nicknames', rovoraProfile, null, 'Noted for [PERSON_1].'],
    ['an edition without required redaction keeps them', starterProfile, null, 'Noted for Mimi.'],
    ['the doctor experience forces them out in any edition', starterProfile, 'rovora' as const, 'Noted for [PERSON_1].'],
    ['another experience keeps the edition rule', starterProfile, 'developer' as const, 'Noted for Mimi.'],
  ])('%s', (_name, profile, experience, text) => {
    const { messages } = assembleChatPrompt(history, 'u2', profile, [mara], null, { experience });
    expect(messages[1]!.content).toBe(text);
    expect(messages[0]!.content).toContain('[PERSON_1]');
  });

  it('with the edition budget small, trimming happens before de-identification and is reported', () => {
    const { messages, trimReport } = assembleChatPrompt(history, 'u2', withBudget(20), [mara], null);
    expect(messages.map((m) => m.turnId)).toEqual(['u2']);
    expect(trimReport.droppedMessages[0]!.content).toContain('Mara Lindqvist');
    expect(trimReport).toMatchObject({ trimmed: true, droppedTurnIds: ['u1', 'a1'] });
  });
});
