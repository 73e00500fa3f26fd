import { describe, expect, it } from 'vitest';
import {
  dateKey,
  defaultWidgetItems,
  heartDaily,
  heartSamples,
  localDay,
  moodHistory,
  seededRandom,
  sensoryHistory,
  stepsHistory,
} from './default-widgets.ts';
import { widgetEntry, widgetHeight } from './registry.ts';

// A Wednesday morning, so that the weekday bases of every series come into play.
const NOW = new Date(2026, 5, 10, 9, 30).getTime();

describe('the seeded generator', () => {
  it('follows the linear-congruential rule from its seed', () => {
    const random = seededRandom(7);
    const first = (7 * 9301 + 49297) % 233280;
    const second = (first * 9301 + 49297) % 233280;
    expect([random(), random()]).toEqual([first / 233280, second / 233280]);
  });

  it('gives the same series on every start', () => {
    expect(moodHistory(NOW)).toEqual(moodHistory(NOW));
    expect(sensoryHistory(NOW)).toEqual(sensoryHistory(NOW));
  });
});

describe('the generated series', () => {
  it('mood: 30 whole days ending today, in range, with the dip on the 17th day', () => {
    const history = moodHistory(NOW);
    expect(history).toHaveLength(30);
    expect(history[29]?.date).toBe(dateKey(localDay(NOW, 0)));
    expect(history[0]?.date).toBe(dateKey(localDay(NOW, 29)));
    expect(history.every(({ value }) => Number.isInteger(value) && value >= 6 && value <= 98)).toBe(true);

    const random = seededRandom(7);
    const base: Record<number, number> = { 0: 38, 6: 44, 3: 70, 2: 64 };
    const expected = history.map((_, index) => {
      const day = localDay(NOW, 29 - index);
      const value = (base[day.getDay()] ?? 55) + (random() - 0.5) * 30 - (index === 16 ? 22 : 0);
      return Math.round(Math.min(98, Math.max(6, value)));
    });
    expect(history.map(({ value }) => value)).toEqual(expected);
  });

  it('sensory: five readings on each of 14 days at the fixed hours, clamped', () => {
    const history = sensoryHistory(NOW);
    expect(history).toHaveLength(70);
    expect(history.slice(0, 5).map(({ hour }) => hour)).toEqual([9, 12, 15, 17, 20]);
    expect(history.every(({ value }) => value >= 4 && value <= 96)).toBe(true);
    const random = seededRandom(13);
    expect(history[0]?.value).toBeCloseTo(22 + (random() - 0.5) * 24, 10);
  });

  it('heart: samples from 7 to 22 h by the hour rule', () => {
    const samples = heartSamples(NOW);
    expect(samples.map((sample) => new Date(sample.ts).getHours())).toEqual([7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22]);
    expect(samples.find((sample) => new Date(sample.ts).getHours() === 8)?.bpm).toBe(92 + ((8 * 7) % 14) - 7);
    expect(samples.find((sample) => new Date(sample.ts).getHours() === 7)?.bpm).toBe(68);
  });

  it('heart and steps: seven days, weekends on their own bases', () => {
    const daily = heartDaily(NOW);
    const steps = stepsHistory(NOW);
    expect(daily).toHaveLength(7);
    expect(steps).toHaveLength(7);
    daily.forEach((day, i) => {
      const n = 6 - i;
      const weekday = localDay(NOW, n).getDay();
      const base = weekday === 0 || weekday === 6 ? 68 : 74;
      expect(day).toEqual({ date: dateKey(localDay(NOW, n)), avg: base + ((n * 11) % 8) - 4, min: base - 16, max: base + 28 });
      const stepsBase = weekday === 0 ? 4200 : weekday === 6 ? 5400 : 7300;
      expect(steps[i]?.count).toBe(Math.max(800, stepsBase + ((n * 173) % 1600) - 800));
    });
  });
});

describe('the default widget set', () => {
  const items = defaultWidgetItems(NOW);
  const byId = Object.fromEntries(items.map((item) => [item.id, item]));

  it('holds the fourteen widgets on the Library home with their titles and statuses', () => {
    expect(items.map((item) => [item.id, item.widgetKind, item.title, item.status])).toEqual([
      ['widget-screentime', 'screentime', 'Screen Time', 'noted'],
      ['widget-notepad', 'notepad', 'Notepad', 'noted'],
      ['widget-today', 'calendar', 'Today', 'noted'],
      ['widget-mood', 'mood', 'Mood', 'noted'],
      ['widget-quote', 'quote', 'Inspiration', 'noted'],
      ['widget-appt', 'appointment', 'Next appointment', 'tracking'],
      ['widget-thinking', 'thinking', "What I'm working on", 'to-discuss'],
      ['widget-problems', 'problems', 'Problems to solve', 'to-discuss'],
      ['widget-since', 'since', 'Last time i…', 'noted'],
      ['widget-sensory', 'sensory', 'Sensory weather', 'to-discuss'],
      ['widget-heart', 'heart', 'Heart rate', 'noted'],
      ['widget-steps', 'steps', 'Steps', 'noted'],
      ['widget-milestones', 'milestones', 'Milestones', 'tracking'],
      ['widget-neurodivergence', 'neurodivergence', 'Autism · ADHD · Giftedness', 'noted'],
    ]);
    expect(items.every((item) => item.workspaceId === 'ws-default' && item.type === 'widget' && item.name === item.title)).toBe(true);
    expect(items.every((item) => item.createdAt === new Date(NOW).toISOString())).toBe(true);
  });

  it('carries the data of each widget', () => {
    expect(byId['widget-screentime']?.screenTimeMinutes).toEqual({ social: 142, productivity: 88, entertainment: 64, other: 32 });
    expect(byId['widget-notepad']).toMatchObject({ notepadStrokes: [], notepadTexts: [] });
    expect(byId['widget-mood']?.moodValue).toBe(58);
    expect(byId['widget-mood']?.moodLog?.map((entry) => [new Date(entry.ts).getHours(), new Date(entry.ts).getMinutes(), entry.value])).toEqual([
      [8, 15, 36],
      [11, 0, 52],
      [14, 30, 66],
      [17, 5, 58],
    ]);
    expect(byId['widget-sensory']).toMatchObject({ sensoryLevel: 35 });
    expect(byId['widget-sensory']?.sensoryLog?.map((entry) => entry.value)).toEqual([22, 48, 68, 35]);
    expect(byId['widget-quote']).toMatchObject({
      quoteText: 'You are not behind. You are running a different operating system, and it boots on its own clock.',
      quoteAttribution: '— a friend',
    });
    expect(byId['widget-appt']).toMatchObject({ appointmentWith: 'Dr. Vexom' });
    expect(byId['widget-appt']?.appointmentLatenessLog?.map((entry) => entry.mins)).toEqual([60, 25]);
    expect(byId['widget-thinking']?.thoughtsChecked).toEqual([false, false, false, true]);
    const ageInDays = (iso: string) => Math.round((NOW - Date.parse(iso)) / 86_400_000);
    expect(byId['widget-thinking']?.thoughtsCreatedAt?.map(ageInDays)).toEqual([14, 8, 3, 1]);
    expect(byId['widget-problems']?.problemsCreatedAt?.map(ageInDays)).toEqual([14, 11, 5, 2]);
    expect(byId['widget-since']?.sinceItems?.map((row) => ageInDays(row.lastDate))).toEqual([2, 6, 14, 9]);
    expect(byId['widget-since']?.sinceHistory).toHaveLength(4);
    expect(byId['widget-heart']).toMatchObject({ heartRateAvg: 72 });
    expect(byId['widget-steps']).toMatchObject({ stepsToday: 6420, stepsGoal: 8000 });
    expect(byId['widget-milestones']?.milestones?.every((milestone) => milestone.emoji !== '' && milestone.note !== '')).toBe(true);
    expect(byId['widget-milestones']?.milestones).toHaveLength(4);
  });
});

describe('the widget registry', () => {
  it.each([
    { item: { widgetKind: 'thinking' }, height: 88 + 46 * 3 },
    { item: { widgetKind: 'thinking', thoughts: ['a'] }, height: 200 },
    { item: { widgetKind: 'problems', problems: ['a', 'b', 'c', 'd'] }, height: 88 + 46 * 4 },
    { item: { widgetKind: 'since' }, height: 88 + 58 * 3 },
    { item: { widgetKind: 'milestones' }, height: 160 },
    { item: { widgetKind: 'milestones', milestones: new Array(3).fill({}) }, height: 51 + 62 * 3 + 56 },
    { item: {}, height: 210 },
    { item: { widgetKind: 'hologram' }, height: 220 },
  ])('height of $item is $height', ({ item, height }) => {
    expect(widgetHeight(item as never)).toBe(height);
  });

  it('reads an item without a kind as a quote and an unknown kind as none', () => {
    expect(widgetEntry({})?.kind).toBe('quote');
    expect(widgetEntry({ widgetKind: 'hologram' })).toBeNull();
  });
});
