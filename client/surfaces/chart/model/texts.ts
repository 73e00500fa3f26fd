// The chart's own words: headings, tile titles and the sentences the tiles build from a digest.
// Dates and times are the clinician's local ones; `now` is handed in so the words can be checked.
import type { CredentialSource } from '../../../model/turn.ts';
import { NOTHING_RECORDED, TRAIL_KEPT, auditActionWords, credentialSourceWords, type EgressRoute } from '../../../privacy/audit.ts';
import type { ChartRole, StoreState } from './digest.ts';

export const chartTexts = Object.freeze({
  conversationDialog: 'Conversation details',
  boardDialog: 'Board details',
  done: 'Done',
  loading: 'Loading recorded conversation facts…',
  failedTitle: 'Some details could not be read',
  failedLine: 'Usage or audit records are unavailable, so this screen will not infer that nothing happened.',
  activityBars: 'Message activity over time',
  reportedCost: 'Reported usage cost',
  providerReported: 'provider reported',
  estimated: 'estimated',
  noCost: ' · no cost reported',
  perModel: 'Per model',
  estTokens: 'est. tokens',
  listRates: 'list rates',
  tokens: 'Tokens',
  tokenSplit: 'context in · generated out',
  model: 'Model',
  served: 'served',
  selected: 'selected',
  models: 'Models →',
  noReplies: 'no replies yet',
  media: 'Media',
  noMedia: 'no media yet',
  store: 'Store',
  incognito: 'Incognito',
  records: 'Records',
  egress: 'Recorded AI connections',
  noCalls: 'No completed AI replies recorded',
  noCallsLine: 'This does not confirm that no request was attempted.',
  egressCaveat: '. Text is processed for common identifiers; attachments and filenames may still identify someone.',
  actions: 'ACTIONS',
  export: 'EXPORT',
  template: 'TEMPLATE',
  rename: 'RENAME',
  delete: 'DELETE',
  confirmDelete: 'CONFIRM DELETE',
});

export type SectionId = 'vitals' | 'media' | 'place' | 'actions';

export const sectionHeadings: Readonly<Record<SectionId, string>> = Object.freeze({
  vitals: 'activity',
  media: 'content',
  place: 'storage & AI sharing',
  actions: 'manage',
});

export type TileId = 'vitals' | 'spend' | 'composition' | 'tags' | 'model' | 'usage' | 'media' | 'store' | 'records' | 'egress' | 'folder' | 'actions';

/** The titles assistive technology reads for each tile. */
export const tileTitles: Readonly<Record<TileId, string>> = Object.freeze({
  vitals: 'Activity',
  spend: 'Reported usage cost and model estimates',
  usage: 'Token usage',
  model: 'Model',
  composition: 'Composition',
  tags: 'Tags on this board',
  media: 'Media',
  store: 'Where this is stored',
  records: 'Records',
  egress: 'What has been sent, and to whom',
  folder: 'Folder',
  actions: 'Actions',
});

const roleWords: Readonly<Record<ChartRole, string>> = { patient: 'patient', clinician: 'clinician', assistant: 'AI assistant', system: 'system' };
const roleOrder: readonly ChartRole[] = ['patient', 'clinician', 'assistant', 'system'];

/** "3 patient · 3 AI assistant": the roles present, in a fixed order. */
export function rolesLine(byRole: Readonly<Record<ChartRole, number>>): string {
  return roleOrder
    .filter((role) => byRole[role] > 0)
    .map((role) => `${byRole[role]} ${roleWords[role]}`)
    .join(' · ');
}

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function validDate(iso: string | null | undefined): Date | null {
  if (typeof iso !== 'string') return null;
  const time = Date.parse(iso);
  return Number.isFinite(time) ? new Date(time) : null;
}

export function shortDate(date: Date): string {
  return `${MONTHS[date.getMonth()]} ${date.getDate()}`;
}

/** Whole local calendar days from `date` to `now`: 0 today, 1 yesterday. */
function daysAgo(date: Date, now: Date): number {
  const start = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  return Math.round((start(now) - start(date)) / 86_400_000);
}

function dayWord(date: Date, now: Date): string {
  const ago = daysAgo(date, now);
  if (ago === 0) return 'today';
  if (ago === 1) return 'yesterday';
  return shortDate(date);
}

/** "since Jan 3 · last today"; null without a readable first time. */
export function sinceLine(first: string | null, last: string | null, now: Date): string | null {
  const from = validDate(first);
  if (!from) return null;
  const to = validDate(last) ?? from;
  return `since ${shortDate(from)} · last ${dayWord(to, now)}`;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** "today at 09:05", "yesterday at 18:40", "Jan 3 at 07:00"; null when the time does not read. */
export function eventTime(iso: string | null | undefined, now: Date): string | null {
  const date = validDate(iso);
  if (!date) return null;
  const clock = `${pad(date.getHours())}:${pad(date.getMinutes())}`;
  const ago = daysAgo(date, now);
  if (ago === 0) return `today at ${clock}`;
  if (ago === 1) return `yesterday at ${clock}`;
  return `${shortDate(date)} at ${clock}`;
}

export type Scope = 'conversation' | 'board';

/** The records tile's two lines. */
export function recordsLines(latest: { timestamp: string; action: string } | null, scope: Scope, now: Date): [string, string] {
  if (!latest) return [NOTHING_RECORDED, `actions on this ${scope} land here`];
  return [auditActionWords(latest.action), eventTime(latest.timestamp, now) ?? TRAIL_KEPT];
}

export function storeLine(state: StoreState): string {
  switch (state) {
    case 'development':
      return 'IndexedDB, on this device';
    case 'memory':
      return 'memory only — nothing persists';
    case 'initializing':
      return 'starting up';
    default:
      return 'storage error';
  }
}

/** Where the records live: the database and the workspace, or the workspace alone in memory. */
export function storeLocation(state: StoreState, database: string, workspaceId: string): string {
  return state === 'memory' ? workspaceId : `${database} · ${workspaceId}`;
}

/** "on this deployment's key", several joined by " and ", marked where a route did not record one. */
export function credentialPhrase(routes: readonly Pick<EgressRoute, 'credentialSource'>[]): string {
  const sources: CredentialSource[] = [];
  let missing = false;
  for (const route of routes) {
    if (route.credentialSource === null) missing = true;
    else if (!sources.includes(route.credentialSource)) sources.push(route.credentialSource);
  }
  if (sources.length === 0) return 'credential not recorded';
  return `on ${sources.map(credentialSourceWords).join(' and ')}${missing ? ' (some not recorded)' : ''}`;
}

export const callsLabel = (calls: number) => `${calls} ${calls === 1 ? 'call' : 'calls'}`;

/** The egress tile's lines under its heading. */
export function egressLines(routes: readonly EgressRoute[]): [string, string] {
  const first = routes[0];
  if (!first) return [chartTexts.noCalls, chartTexts.noCallsLine];
  const providers: string[] = [];
  for (const route of routes) if (!providers.includes(route.provider)) providers.push(route.provider);
  return [first.servedModel, `via ${providers.join(' · ')} · ${credentialPhrase(routes)}${chartTexts.egressCaveat}`];
}

export const repliesWord = (count: number) => (count === 1 ? 'reply' : 'replies');

export const formatCount = (value: number) => Math.round(value).toLocaleString('en-US');
