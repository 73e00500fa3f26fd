// Conversation items as the template flow reads them: text turns, a tool run and its approval.
import type { Approval, ToolRun } from '../../model/audit.ts';
import type { VerevuruzItem } from '../../model/workspace.ts';

export const CONVERSATION = 'chat-templates';

export function textItem(id: string, role: 'patient' | 'assistant', content: string, fields: Partial<VerevuruzItem> = {}): VerevuruzItem {
  return {
    id,
    workspaceId: CONVERSATION,
    type: 'text',
    name: content.slice(0, 20),
    title: content.slice(0, 20),
    content,
    description: '',
    createdAt: '2026-05-01T09:00:00.000Z',
    turnId: id,
    authorRole: role,
    blocks: [{ id: `${id}-text-0`, type: 'text', text: content }],
    ...fields,
  };
}

export function toolRun(id: string, sanitizedArguments: Record<string, unknown>, fields: Partial<ToolRun> = {}): ToolRun {
  return {
    id,
    workspaceId: CONVERSATION,
    toolId: 'visit-brief',
    status: 'approval-required',
    purpose: 'Prepare a visit brief',
    sanitizedArguments,
    argumentHash: `hash-${id}`,
    ...fields,
  };
}

export function approval(toolRunId: string, targetLabel = "Mara's visit brief"): Approval {
  return {
    id: `approval-${toolRunId}`,
    toolRunId,
    actionHash: `hash-${toolRunId}`,
    targetLabel,
    reversible: true,
    expiresAt: '2026-05-01T10:00:00.000Z',
    state: 'pending',
  };
}
