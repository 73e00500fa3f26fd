// The demonstration conversations this build carries, and the turns of the built-in sample
// conversation. Every person in them is invented, every value synthetic: no real patient data.
import type { Block, Generation } from '../model/turn.ts';
import type { MediaRef } from '../model/media.ts';
import type { VerevuruzItem, Workspace } from '../model/workspace.ts';
import { defaultConversationWorkspace } from '../boards/workspace.ts';
import { DEFAULT_CONVERSATION_ID } from '../model/workspace-ids.ts';
import type { Approval, ToolRun } from '../model/audit.ts';
import type { Participant } from '../model/participant.ts';
import type { Inquiry, InquiryAnswer } from '../model/inquiry.ts';
import type { WorkspaceSnapshot } from './snapshot.ts';

export const FIXTURE_PREFIX = 'chat-mock-';

export interface FixtureConversation {
  workspace: Workspace;
  items: VerevuruzItem[];
}

const MODEL = 'gemini_eu';
const HOUR_MS = 60 * 60 * 1000;

const at = (iso: string): number => Date.parse(iso);
const base36 = (iso: string): string => at(iso).toString(36);

function illustration(id: string, file: string, name: string, detail: string, width: number, height: number): MediaRef {
  return {
    id,
    type: 'image',
    url: `/${file}`,
    name,
    detail,
    origin: 'local',
    kind: 'IMAGE',
    format: file.endsWith('.svg') ? 'svg' : 'jpeg',
    intrinsicWidth: width,
    intrinsicHeight: height,
  };
}

function participantsFor(workspaceId: string, patientName: string, nickname: string): Participant[] {
  return [
    {
      id: `participant-patient-${workspaceId}`,
      workspaceId,
      canonicalName: patientName,
      nickname,
      role: 'patient',
      safeIdentifier: 'SYN-1042',
    },
    {
      id: `participant-assistant-${workspaceId}`,
      workspaceId,
      canonicalName: 'Parley',
      role: 'care-team',
      safeIdentifier: 'AI ASSISTANT',
    },
    {
      id: `participant-clinician-${workspaceId}`,
      workspaceId,
      canonicalName: 'Dr. Vexom',
      role: 'clinician',
      safeIdentifier: 'CARE TEAM',
    },
  ];
}

/** A demonstration conversation's record: synthetic patient context, patient, assistant, clinician. */
function demoWorkspace(id: string, name: string, color: string, patientName: string, nickname: string): Workspace {
  return {
    id,
    name,
    description: `${patientName} (synthetic) with Parley and Dr. Vexom`,
    color,
    kind: 'conversation',
    patientContext: {
      patientId: `synthetic-patient-${id}`,
      encounterId: `synthetic-encounter-${id}`,
      patientParticipantId: `participant-patient-${id}`,
      synthetic: true,
    },
    participants: participantsFor(id, patientName, nickname),
  };
}

interface TurnOutline {
  workspaceId: string;
  id: string;
  role: 'patient' | 'assistant';
  actorId: string;
  sequence: number;
  parentTurnId: string | null;
  createdAt: string;
  text: string;
  media?: MediaRef[];
  extraBlocks?: Block[];
  toolRun?: ToolRun;
  approval?: Approval;
}

function shortLabel(text: string): string {
  const line = text.split('\n')[0]?.trim() ?? '';
  return line.length > 48 ? `${line.slice(0, 47)}…` : line;
}

/** A conversation item carrying its turn's fields, as the reply flow writes them. */
function turnItem(outline: TurnOutline): VerevuruzItem {
  const textBlockId = outline.role === 'assistant' ? `${outline.id}-seg-0` : `${outline.id}-text-0`;
  const blocks: Block[] = [];
  if (outline.text !== '') blocks.push({ id: textBlockId, type: 'text', text: outline.text });
  for (const block of outline.extraBlocks ?? []) blocks.push(block);
  for (const media of outline.media ?? []) blocks.push({ id: `${outline.id}-media-${media.id}`, type: 'media', media });
  const label = shortLabel(outline.text) || (outline.media?.[0]?.name ?? 'Message');
  const item: VerevuruzItem = {
    id: outline.id,
    workspaceId: outline.workspaceId,
    type: 'text',
    name: label,
    title: label,
    content: outline.text,
    description: '',
    createdAt: outline.createdAt,
    turnId: outline.id,
    actorId: outline.actorId,
    authorRole: outline.role,
    parentTurnId: outline.parentTurnId,
    sequence: outline.sequence,
    lifecycle: 'stored',
    requestedModelId: MODEL,
    blocks,
  };
  if (outline.role === 'assistant') {
    const generation: Generation = {
      status: 'complete',
      startedAt: outline.createdAt,
      completedAt: new Date(at(outline.createdAt) + 4000).toISOString(),
    };
    item.generation = generation;
  }
  if (outline.toolRun) item.toolRun = outline.toolRun;
  if (outline.approval) item.approval = outline.approval;
  return item;
}

// --- the built-in sample conversation ---------------------------------------------------------

/** The turns of "ws-pocketparley", the sample conversation every first start opens on. */
export function defaultConversationItems(): VerevuruzItem[] {
  const ws = DEFAULT_CONVERSATION_ID;
  const patient = `participant-patient-${ws}`;
  const t1 = `turn-local-${base36('2026-03-02T07:40:00.000Z')}-0`;
  const t2 = `turn-assistant-${base36('2026-03-02T07:40:06.000Z')}`;
  const t3 = `turn-local-${base36('2026-03-02T07:44:00.000Z')}-1`;
  const t4 = `turn-assistant-${base36('2026-03-02T07:44:05.000Z')}`;
  return [
    turnItem({
      workspaceId: ws, id: t1, role: 'patient', actorId: patient, sequence: 1, parentTurnId: null,
      createdAt: '2026-03-02T07:40:00.000Z',
      text: 'I keep waking around 3am and can’t get back to sleep. I started writing it down — here is last week.',
      media: [illustration('sample-notes', 'conversation-notes.jpg', 'Sleep notes', 'A week of handwritten sleep notes', 1200, 900)],
    }),
    turnItem({
      workspaceId: ws, id: t2, role: 'assistant', actorId: 'assistant', sequence: 2, parentTurnId: t1,
      createdAt: '2026-03-02T07:40:06.000Z',
      text: [
        'Thank you for keeping notes — they help a lot. From the week you shared:',
        '',
        '- **Wake time** clusters between 02:50 and 03:30 on five of seven nights.',
        '- **Caffeine** after 15:00 appears on three of those days.',
        '- **Screen time** in bed is noted most evenings.',
        '',
        'Worth raising with your clinician: the early waking pattern, evening caffeine and any change in mood or medication in the past month.',
      ].join('\n'),
    }),
    turnItem({
      workspaceId: ws, id: t3, role: 'patient', actorId: patient, sequence: 3, parentTurnId: t2,
      createdAt: '2026-03-02T07:44:00.000Z',
      text: 'This is my bedside. Is there anything I should change?',
      media: [illustration('sample-bedside', 'conversation-bedside.jpg', 'Bedside', 'Bedside table with lamp and phone charger', 1200, 900)],
    }),
    turnItem({
      workspaceId: ws, id: t4, role: 'assistant', actorId: 'assistant', sequence: 4, parentTurnId: t3,
      createdAt: '2026-03-02T07:44:05.000Z',
      text: [
        'A few low-effort changes people often try:',
        '',
        '1. Charge the phone outside arm’s reach, so checking the time at 3am takes a decision.',
        '2. Swap the bright lamp for a warm, dim one for the last half hour.',
        '3. Keep a notepad by the bed for worries that show up at night.',
      ].join('\n'),
    }),
  ];
}

// --- demonstration conversations --------------------------------------------------------------

function medicationReview(now: number): FixtureConversation {
  const ws = `${FIXTURE_PREFIX}medication-review`;
  const patient = `participant-patient-${ws}`;
  const t1 = `turn-local-${base36('2026-03-04T09:10:00.000Z')}-0`;
  const t2 = `turn-assistant-${base36('2026-03-04T09:10:07.000Z')}`;
  const t3 = `turn-inquiry-answer-${base36('2026-03-04T09:12:30.000Z')}`;
  const t4 = `turn-assistant-${base36('2026-03-04T09:12:36.000Z')}`;
  const inquiryId = `${t2}-inq-0`;
  const inquiry: Inquiry = {
    id: inquiryId,
    turnId: t2,
    issuedAt: '2026-03-04T09:10:07.000Z',
    state: 'answered',
    decidedAt: '2026-03-04T09:12:30.000Z',
    decidedBy: patient,
    kind: 'question-set',
    title: 'Before the review',
    questions: [
      {
        id: 'missed-doses',
        kind: 'single',
        prompt: 'Which dose is missed most often?',
        options: [
          { id: 'morning', label: 'Morning' },
          { id: 'evening', label: 'Evening' },
          { id: 'none', label: 'None missed' },
        ],
        allowOther: false,
      },
      {
        id: 'side-effects',
        kind: 'multi',
        prompt: 'Anything noticed since the last change?',
        options: [
          { id: 'dizziness', label: 'Dizziness' },
          { id: 'nausea', label: 'Nausea' },
          { id: 'sleep', label: 'Poor sleep' },
        ],
        allowOther: true,
      },
    ],
  };
  const answer: InquiryAnswer = {
    inquiryId,
    disposition: 'answered',
    decidedAt: '2026-03-04T09:12:30.000Z',
    decidedBy: patient,
    answers: [
      {
        questionId: 'missed-doses',
        prompt: 'Which dose is missed most often?',
        selected: [{ optionId: 'evening', label: 'Evening' }],
        skipped: false,
      },
      {
        questionId: 'side-effects',
        prompt: 'Anything noticed since the last change?',
        selected: [{ optionId: 'dizziness', label: 'Dizziness' }],
        freeText: 'mostly when standing up quickly',
        skipped: false,
      },
    ],
  };
  const argumentHash = 'fnv1a:visit-brief:medication-review:v1';
  const toolRun: ToolRun = {
    id: `toolrun-${ws}-visit-brief`,
    workspaceId: ws,
    toolId: 'visit-brief',
    status: 'approval-required',
    purpose: 'Prepare a synthetic visit brief from this conversation',
    sanitizedArguments: { conversation: ws, sections: ['medications', 'missed doses', 'side effects'] },
    argumentHash,
    approvalId: `approval-${ws}-visit-brief`,
  };
  // Demonstration approvals expire one hour after they are made.
  const approval: Approval = {
    id: `approval-${ws}-visit-brief`,
    toolRunId: toolRun.id,
    actionHash: argumentHash,
    targetLabel: 'Visit brief for Dr. Vexom',
    reversible: true,
    expiresAt: new Date(now + HOUR_MS).toISOString(),
    state: 'pending',
  };
  return {
    workspace: demoWorkspace(ws, 'Medication review', '#0ea5e9', 'Elin Markvart', 'Elin'),
    items: [
      turnItem({
        workspaceId: ws, id: t1, role: 'patient', actorId: patient, sequence: 1, parentTurnId: null,
        createdAt: '2026-03-04T09:10:00.000Z',
        text: 'My review with Dr. Vexom is on Thursday. These are the boxes and my organiser for this week.',
        media: [
          illustration('med-boxes', 'conversation-medication.jpg', 'Medication boxes', 'Three boxes of tablets on a kitchen counter', 1200, 900),
          illustration('med-organiser', 'conversation-pill-organizer.jpg', 'Pill organiser', 'A seven-day organiser, two evening slots still full', 1200, 900),
        ],
      }),
      turnItem({
        workspaceId: ws, id: t2, role: 'assistant', actorId: 'assistant', sequence: 2, parentTurnId: t1,
        createdAt: '2026-03-04T09:10:07.000Z',
        text: 'Two evening slots are still full, which is worth mentioning. Two quick questions so the review starts from the right place:',
        extraBlocks: [{ id: inquiryId, type: 'inquiry', inquiry }],
      }),
      turnItem({
        workspaceId: ws, id: t3, role: 'patient', actorId: patient, sequence: 3, parentTurnId: t2,
        createdAt: '2026-03-04T09:12:30.000Z',
        text: '',
        extraBlocks: [{ id: `${t3}-answer-0`, type: 'inquiry-answer', answer }],
      }),
      turnItem({
        workspaceId: ws, id: t4, role: 'assistant', actorId: 'assistant', sequence: 4, parentTurnId: t3,
        createdAt: '2026-03-04T09:12:36.000Z',
        text: 'Thanks. Missed evening doses and dizziness on standing are both worth raising. I can put this into a one-page brief for the review.',
        toolRun,
        approval,
      }),
    ],
  };
}

function bloodPressureLog(): FixtureConversation {
  const ws = `${FIXTURE_PREFIX}blood-pressure`;
  const patient = `participant-patient-${ws}`;
  const t1 = `turn-local-${base36('2026-03-06T18:02:00.000Z')}-0`;
  const t2 = `turn-assistant-${base36('2026-03-06T18:02:08.000Z')}`;
  const t3 = `turn-local-${base36('2026-03-06T18:05:00.000Z')}-1`;
  const t4 = `turn-assistant-${base36('2026-03-06T18:05:06.000Z')}`;
  const permission: Inquiry = {
    id: `${t4}-inq-0`,
    turnId: t4,
    issuedAt: '2026-03-06T18:05:06.000Z',
    state: 'pending',
    kind: 'permission',
    prompt: 'Add these readings to the tracking column of your Library?',
    acceptLabel: 'Add readings',
    declineLabel: 'Not now',
    tone: 'default',
    reversible: true,
    detail: 'Only the synthetic readings shown in this conversation are added.',
  };
  return {
    workspace: demoWorkspace(ws, 'Blood pressure log', '#f43f5e', 'Oskar Brenning', 'Oskar'),
    items: [
      turnItem({
        workspaceId: ws, id: t1, role: 'patient', actorId: patient, sequence: 1, parentTurnId: null,
        createdAt: '2026-03-06T18:02:00.000Z',
        text: 'Two weeks of home readings, and the lab page from my last check.',
        media: [
          illustration('bp-trend', 'conversation-bp-trend.svg', 'Home readings', 'Fourteen days of morning and evening blood pressure', 960, 540),
          illustration('lab-page', 'conversation-lab-panel-page.svg', 'Lab panel', 'One page of a synthetic lab report', 720, 960),
        ],
      }),
      turnItem({
        workspaceId: ws, id: t2, role: 'assistant', actorId: 'assistant', sequence: 2, parentTurnId: t1,
        createdAt: '2026-03-06T18:02:08.000Z',
        text: [
          '| | Morning | Evening |',
          '| --- | --- | --- |',
          '| Average | 138/86 | 131/82 |',
          '| Highest | 152/94 | 141/88 |',
          '',
          'Mornings run higher than evenings. The lab page shows no value flagged outside its range.',
        ].join('\n'),
      }),
      turnItem({
        workspaceId: ws, id: t3, role: 'patient', actorId: patient, sequence: 3, parentTurnId: t2,
        createdAt: '2026-03-06T18:05:00.000Z',
        text: 'I put the readings next to my symptoms on the desk.',
        media: [
          illustration('symptom-timeline', 'conversation-symptom-timeline.svg', 'Symptom timeline', 'Headaches and readings over two weeks', 960, 540),
          illustration('desk', 'conversation-workspace.jpg', 'Desk', 'Notebook, cuff and a cup of tea on a desk', 1200, 900),
        ],
      }),
      turnItem({
        workspaceId: ws, id: t4, role: 'assistant', actorId: 'assistant', sequence: 4, parentTurnId: t3,
        createdAt: '2026-03-06T18:05:06.000Z',
        text: 'The two headache days follow the two highest morning readings. I can keep tracking these for the next visit.',
        extraBlocks: [{ id: permission.id, type: 'inquiry', inquiry: permission }],
      }),
    ],
  };
}

/** The demonstration set. `now` dates the approvals, which expire an hour after they are made. */
export function developmentFixtures(now: number): FixtureConversation[] {
  return [medicationReview(now), bloodPressureLog()];
}

/** The sample conversation belongs to the set too: it comes back the same way when it is missing. */
export function fixtureSet(now: number): FixtureConversation[] {
  return [{ workspace: defaultConversationWorkspace(), items: defaultConversationItems() }, ...developmentFixtures(now)];
}

/**
 * At boot: demonstration conversations this build no longer carries go, with their items; every
 * member whose workspace is missing comes back with its items, unless the user moved an item out
 * of it (an item remembers it in `previousWorkspaceId`) — then it stays gone.
 */
export function reconcileFixtures(
  snapshot: Pick<WorkspaceSnapshot, 'items' | 'workspaces'>,
  set: readonly FixtureConversation[],
): { items: VerevuruzItem[]; workspaces: Workspace[]; changed: boolean } {
  const carried = new Set(set.map((member) => member.workspace.id));
  const retired = new Set(
    snapshot.workspaces
      .filter((workspace) => workspace.id.startsWith(FIXTURE_PREFIX) && !carried.has(workspace.id))
      .map((workspace) => workspace.id),
  );
  const workspaces = snapshot.workspaces.filter((workspace) => !retired.has(workspace.id));
  const items = snapshot.items.filter((item) => !retired.has(item.workspaceId));
  let changed = retired.size > 0;

  const present = new Set(workspaces.map((workspace) => workspace.id));
  const movedOut = new Set(snapshot.items.map((item) => item.previousWorkspaceId).filter((id) => id !== undefined));
  const itemIds = new Set(items.map((item) => item.id));
  for (const member of set) {
    if (present.has(member.workspace.id) || movedOut.has(member.workspace.id)) continue;
    workspaces.push(structuredClone(member.workspace));
    for (const item of member.items) {
      if (itemIds.has(item.id)) continue;
      items.push(structuredClone(item));
      itemIds.add(item.id);
    }
    changed = true;
  }
  return { items, workspaces, changed };
}
