// The activity histogram of a chart: one bin per day while the times span a month or less, else
// thirty equal bins over the span, so that a long conversation keeps bars wide enough to read.

export const DAY_MS = 86_400_000;
export const MAX_DAY_BINS = 30;

export interface Histogram {
  /** Counts, oldest bin first; never empty. */
  bins: number[];
  /** Where the first bin starts, in ms since the epoch; null without any valid time. */
  startMs: number | null;
  binMs: number;
}

/** Times that do not parse are left out rather than guessed at. */
export function activityHistogram(times: readonly (string | undefined)[]): Histogram {
  const valid = times
    .map((time) => (typeof time === 'string' ? Date.parse(time) : Number.NaN))
    .filter((time) => Number.isFinite(time))
    .sort((a, b) => a - b);
  const first = valid[0];
  const last = valid.at(-1);
  if (first === undefined || last === undefined) return { bins: [0], startMs: null, binMs: DAY_MS };
  const spanDays = Math.floor((last - first) / DAY_MS) + 1;
  const count = spanDays <= MAX_DAY_BINS ? spanDays : MAX_DAY_BINS;
  const binMs = spanDays <= MAX_DAY_BINS ? DAY_MS : (spanDays * DAY_MS) / MAX_DAY_BINS;
  const bins = new Array<number>(count).fill(0);
  for (const time of valid) {
    const index = Math.min(count - 1, Math.floor((time - first) / binMs));
    bins[index] = (bins[index] ?? 0) + 1;
  }
  return { bins, startMs: first, binMs };
}

/** More than one bin and something in them: the vitals tile then has room for its bars. */
export function hasSpreadActivity(histogram: Histogram): boolean {
  return histogram.bins.length > 1 && histogram.bins.some((count) => count > 0);
}

/** Each bar's height in percent: relative to the largest bin, never under 10 so a quiet day still shows. */
export function barHeights(bins: readonly number[]): number[] {
  const largest = Math.max(0, ...bins);
  return bins.map((count) => (largest > 0 ? Math.max(10, (count / largest) * 100) : 10));
}
