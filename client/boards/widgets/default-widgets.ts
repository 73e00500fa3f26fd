// The widget set a first start shows on the Library home, with its generated sample series.
// Series are seeded so that every first start, and every test, sees the same shapes.
import type { ItemStatus, VerevuruzItem } from '../../model/workspace.ts';
import { LIBRARY_HOME_ID } from '../../model/workspace-ids.ts';
import type { DailyValue, HeartDay, HeartSample, HourlyReading, Milestone, SinceHistoryRow, SinceRow, StepsDay, TimedLogEntry, WidgetFields, WidgetKind } from '../../model/widget-fields.ts';

export const DEFAULT_QUOTE_TEXT =
  'You are not behind. You are running a different operating system, and it boots on its own clock.';
export const DEFAULT_QUOTE_ATTRIBUTION = '— a friend';

/** Linear-congruential generator: the same seed always gives the same series. */
export function seededRandom(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 9301 + 49297) % 233280;
    return state / 233280;
  };
}

const clamp = (value: number, low: number, high: number): number => Math.min(high, Math.max(low, value));
const DAY_MS = 86_400_000;
const pad2 = (n: number): string => String(n).padStart(2, '0');

/** Local midnight `daysAgo` calendar days before the day of `now`. */
export function localDay(now: number, daysAgo: number): Date {
  const day = new Date(now);
  return new Date(day.getFullYear(), day.getMonth(), day.getDate() - daysAgo);
}

/** Year-month-day of a local calendar day, with two-digit month and day. */
export function dateKey(day: Date): string {
  return `${day.getFullYear()}-${pad2(day.getMonth() + 1)}-${pad2(day.getDate())}`;
}

/** ISO time of a local clock time on a given local day. */
function atLocal(day: Date, hours: number, minutes = 0): string {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), hours, minutes).toISOString();
}

function todayLog(now: number, entries: readonly [number, number, number][]): TimedLogEntry[] {
  const today = localDay(now, 0);
  return entries.map(([hours, minutes, value]) => ({ ts: atLocal(today, hours, minutes), value }));
}

const MOOD_WEEKDAY_BASE: Record<number, number> = { 0: 38, 6: 44, 3: 70, 2: 64 };

/** One value per day for the last 30 days, oldest first, ending today. */
export function moodHistory(now: number): DailyValue[] {
  const random = seededRandom(7);
  const history: DailyValue[] = [];
  for (let index = 0; index < 30; index += 1) {
    const day = localDay(now, 29 - index);
    let value = (MOOD_WEEKDAY_BASE[day.getDay()] ?? 55) + (random() - 0.5) * 30;
    if (index === 16) value -= 22;
    history.push({ date: dateKey(day), value: Math.round(clamp(value, 6, 98)) });
  }
  return history;
}

const SENSORY_HOURS: readonly [number, number][] = [
  [9, 22],
  [12, 52],
  [15, 70],
  [17, 48],
  [20, 30],
];

/** Five readings a day for the last 14 days, oldest first. */
export function sensoryHistory(now: number): HourlyReading[] {
  const random = seededRandom(13);
  const history: HourlyReading[] = [];
  for (let daysAgo = 13; daysAgo >= 0; daysAgo -= 1) {
    const date = dateKey(localDay(now, daysAgo));
    for (const [hour, base] of SENSORY_HOURS) {
      history.push({ date, hour, value: clamp(base + (random() - 0.5) * 24, 4, 96) });
    }
  }
  return history;
}

function heartBase(hour: number): number {
  if (hour === 8) return 92;
  if (hour === 14) return 86;
  if (hour === 19) return 78;
  return 68;
}

/** Hourly samples for today, 7 h to 22 h. */
export function heartSamples(now: number): HeartSample[] {
  const today = localDay(now, 0);
  const samples: HeartSample[] = [];
  for (let hour = 7; hour <= 22; hour += 1) {
    samples.push({ ts: atLocal(today, hour), bpm: clamp(heartBase(hour) + ((hour * 7) % 14) - 7, 54, 118) });
  }
  return samples;
}

const isWeekend = (day: Date): boolean => day.getDay() === 0 || day.getDay() === 6;

/** Summaries for the last seven days, oldest first. */
export function heartDaily(now: number): HeartDay[] {
  const days: HeartDay[] = [];
  for (let n = 6; n >= 0; n -= 1) {
    const day = localDay(now, n);
    const base = isWeekend(day) ? 68 : 74;
    days.push({ date: dateKey(day), avg: base + ((n * 11) % 8) - 4, min: base - 16, max: base + 28 });
  }
  return days;
}

/** Step counts for the last seven days, oldest first. */
export function stepsHistory(now: number): StepsDay[] {
  const days: StepsDay[] = [];
  for (let n = 6; n >= 0; n -= 1) {
    const day = localDay(now, n);
    const base = day.getDay() === 0 ? 4200 : day.getDay() === 6 ? 5400 : 7300;
    days.push({ date: dateKey(day), count: Math.max(800, base + ((n * 173) % 1600) - 800) });
  }
  return days;
}

const daysAgoIso = (now: number, days: number): string => new Date(now - days * DAY_MS).toISOString();

function sinceData(now: number): { sinceItems: SinceRow[]; sinceHistory: SinceHistoryRow[] } {
  const rows: [string, number][] = [
    ['went outside', 2],
    ['called family', 6],
    ['cleaned the house', 14],
    ['did laundry', 9],
  ];
  return {
    sinceItems: rows.map(([label, days]) => ({ label, lastDate: daysAgoIso(now, days) })),
    // Earlier occurrences at the row's own rhythm, newest first.
    sinceHistory: rows.map(([label, days]) => ({
      label,
      dates: [0, 1, 2, 3].map((k) => daysAgoIso(now, days + k * (days + 2))),
    })),
  };
}

function milestones(now: number): Milestone[] {
  const at = (days: number) => localDay(now, -days).toISOString();
  return [
    { id: 'm-default-1', label: 'first week on the new routine', targetDate: at(5), color: '#818cf8', emoji: '🌱', note: 'mornings before screens' },
    { id: 'm-default-2', label: 'follow-up visit', targetDate: at(12), color: '#fb7185', emoji: '🩺', note: 'bring the sleep log' },
    { id: 'm-default-3', label: 'thirty days of check-ins', targetDate: at(23), color: '#34d399', emoji: '📓', note: 'one line a day counts' },
    { id: 'm-default-4', label: 'started the sensory log', targetDate: at(-9), color: '#fbbf24', emoji: '🎧', note: 'noise-cancelling helps' },
  ];
}

interface WidgetOutline {
  kind: WidgetKind;
  title: string;
  status?: ItemStatus;
  data?: WidgetFields & Partial<Pick<VerevuruzItem, 'description'>>;
}

function widgetOutlines(now: number): WidgetOutline[] {
  const appointmentDay = localDay(now, -3);
  return [
    { kind: 'screentime', title: 'Screen Time', data: { screenTimeMinutes: { social: 142, productivity: 88, entertainment: 64, other: 32 } } },
    { kind: 'notepad', title: 'Notepad', data: { notepadStrokes: [], notepadTexts: [] } },
    { kind: 'calendar', title: 'Today' },
    {
      kind: 'mood',
      title: 'Mood',
      data: {
        moodValue: 58,
        moodHistory: moodHistory(now),
        moodLog: todayLog(now, [
          [8, 15, 36],
          [11, 0, 52],
          [14, 30, 66],
          [17, 5, 58],
        ]),
      },
    },
    { kind: 'quote', title: 'Inspiration', data: { quoteText: DEFAULT_QUOTE_TEXT, quoteAttribution: DEFAULT_QUOTE_ATTRIBUTION } },
    {
      kind: 'appointment',
      title: 'Next appointment',
      status: 'tracking',
      data: {
        appointmentAt: atLocal(appointmentDay, 10, 30),
        appointmentWith: 'Dr. Vexom',
        appointmentLocation: '14 Alder Street, Suite 3',
        description: 'Follow-up visit',
        appointmentLatenessLog: [
          { ts: atLocal(localDay(now, 60), 10, 30), mins: 60 },
          { ts: atLocal(localDay(now, 30), 10, 30), mins: 25 },
        ],
      },
    },
    {
      kind: 'thinking',
      title: "What I'm working on",
      status: 'to-discuss',
      data: {
        thoughts: ['ship the masonry widgets', 'ask dr about sleep window', 'water (seriously)', 'sort the meds drawer'],
        thoughtsChecked: [false, false, false, true],
        thoughtsCreatedAt: [14, 8, 3, 1].map((days) => daysAgoIso(now, days)),
      },
    },
    {
      kind: 'problems',
      title: 'Problems to solve',
      status: 'to-discuss',
      data: {
        problems: ['sensory overload at the grocery store', 'meds making mornings foggy', 'can’t fall asleep', 'too many open tabs at work'],
        problemsChecked: [false, false, false, false],
        problemsCreatedAt: [14, 11, 5, 2].map((days) => daysAgoIso(now, days)),
      },
    },
    { kind: 'since', title: 'Last time i…', data: sinceData(now) },
    {
      kind: 'sensory',
      title: 'Sensory weather',
      status: 'to-discuss',
      data: {
        sensoryLevel: 35,
        sensoryHistory: sensoryHistory(now),
        sensoryLog: todayLog(now, [
          [9, 30, 22],
          [12, 0, 48],
          [15, 45, 68],
          [17, 10, 35],
        ]),
      },
    },
    { kind: 'heart', title: 'Heart rate', data: { heartRateAvg: 72, heartRateLog: heartSamples(now), heartRateDaily: heartDaily(now) } },
    { kind: 'steps', title: 'Steps', data: { stepsToday: 6420, stepsGoal: 8000, stepsHistory: stepsHistory(now) } },
    { kind: 'milestones', title: 'Milestones', status: 'tracking', data: { milestones: milestones(now) } },
    { kind: 'neurodivergence', title: 'Autism · ADHD · Giftedness' },
  ];
}

/** The fourteen widgets of a first start, all on the Library home. */
export function defaultWidgetItems(now: number): VerevuruzItem[] {
  const createdAt = new Date(now).toISOString();
  return widgetOutlines(now).map(({ kind, title, status, data }) => ({
    id: `widget-${kind === 'appointment' ? 'appt' : kind === 'calendar' ? 'today' : kind}`,
    workspaceId: LIBRARY_HOME_ID,
    type: 'widget',
    widgetKind: kind,
    name: title,
    title,
    content: '',
    description: '',
    tags: [],
    status: status ?? 'noted',
    createdAt,
    ...data,
  }));
}
