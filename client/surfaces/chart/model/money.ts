// List prices of the priced models and the money format every chart figure is shown in.
import type { ModelId } from '../../../model/catalogue-ids.ts';

/** The date the list prices below were taken; shown beside every estimate made from them. */
export const PRICE_DATE = '2026-08-24';

/** USD per million tokens. */
export interface ListPrice {
  input: number;
  output: number;
}

export const listPrices: Readonly<Partial<Record<ModelId, ListPrice>>> = Object.freeze({
  seek_eu_lite: { input: 0.27, output: 1.1 },
  gemini_eu: { input: 0.3, output: 2.5 },
  seek_eu: { input: 0.55, output: 2.19 },
  claude_eu: { input: 3, output: 15 },
});

export function estimateUsd(price: ListPrice, inputTokens: number, outputTokens: number): number {
  return (inputTokens / 1e6) * price.input + (outputTokens / 1e6) * price.output;
}

/**
 * "$0" for nothing, two significant digits below a cent (a few hundred tokens cost fractions of
 * one), three decimals below a dollar, else cents; "—" for what is not a number.
 */
export function formatMoney(value: number | null | undefined): string {
  if (typeof value !== 'number' || !Number.isFinite(value)) return '—';
  if (value === 0) return '$0';
  const sign = value < 0 ? '-' : '';
  const size = Math.abs(value);
  if (size < 0.01) {
    const rounded = Number(size.toPrecision(2));
    const decimals = Math.max(0, 1 - Math.floor(Math.log10(rounded)));
    return `${sign}$${rounded.toFixed(decimals)}`;
  }
  return `${sign}$${size.toFixed(size < 1 ? 3 : 2)}`;
}
