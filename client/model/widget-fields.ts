// The data a widget keeps in fields of its own item. Every field is optional: a widget reads
// missing fields as its defaults.

export type WidgetKind =
  | 'calendar'
  | 'appointment'
  | 'thinking'
  | 'problems'
  | 'mood'
  | 'quote'
  | 'spoons'
  | 'sensory'
  | 'since'
  | 'heart'
  | 'steps'
  | 'milestones'
  | 'neurodivergence'
  | 'notepad'
  | 'screentime';

/** One reading of a mood or sensory log: `value` is 0..100. */
export interface TimedLogEntry {
  ts: string;
  value: number;
}

export interface DailyValue {
  /** Year-month-day with two-digit month and day. */
  date: string;
  value: number;
}

export interface HourlyReading {
  date: string;
  hour: number;
  value: number;
}

export interface SpoonsDay {
  date: string;
  total: number;
  used: number;
}

export interface SinceRow {
  label: string;
  lastDate: string;
}

export interface SinceHistoryRow {
  label: string;
  dates: string[];
}

export interface Milestone {
  id: string;
  label: string;
  targetDate: string;
  color: string;
  emoji: string;
  note: string;
}

export interface LatenessEntry {
  ts: string;
  mins: number;
}

export interface HeartSample {
  ts: string;
  bpm: number;
}

export interface HeartDay {
  date: string;
  avg: number;
  min: number;
  max: number;
}

export interface StepsDay {
  date: string;
  count: number;
}

export interface ScreenTimeMinutes {
  social: number;
  productivity: number;
  entertainment: number;
  other: number;
}

export interface NotepadStroke {
  id: string;
  color: string;
  width: number;
  d: string;
}

export interface NotepadText {
  id: string;
  x: number;
  y: number;
  color: string;
  size: number;
  content: string;
}

export interface WidgetFields {
  widgetKind?: WidgetKind | string;
  moodValue?: number;
  moodLog?: TimedLogEntry[];
  moodHistory?: DailyValue[];
  sensoryLevel?: number;
  sensoryLog?: TimedLogEntry[];
  sensoryHistory?: HourlyReading[];
  spoonsTotal?: number;
  spoonsUsed?: number;
  spoonsHistory?: SpoonsDay[];
  sinceItems?: SinceRow[];
  sinceHistory?: SinceHistoryRow[];
  thoughts?: string[];
  thoughtsChecked?: boolean[];
  thoughtsCreatedAt?: string[];
  problems?: string[];
  problemsChecked?: boolean[];
  problemsCreatedAt?: string[];
  milestones?: Milestone[];
  appointmentAt?: string;
  appointmentWith?: string;
  appointmentLocation?: string;
  appointmentLatenessLog?: LatenessEntry[];
  quoteText?: string;
  quoteAttribution?: string;
  heartRateAvg?: number;
  heartRateLog?: HeartSample[];
  heartRateDaily?: HeartDay[];
  stepsToday?: number;
  stepsGoal?: number;
  stepsHistory?: StepsDay[];
  screenTimeMinutes?: ScreenTimeMinutes;
  notepadStrokes?: NotepadStroke[];
  notepadTexts?: NotepadText[];
}
