// The page address's `rail` query key: "column" or "dock" chooses the arrangement at start.
import type { RailMode } from './model/geometry.ts';

export function railFromAddress(): RailMode | null {
  if (typeof location === 'undefined') return null;
  const value = new URLSearchParams(location.search).get('rail');
  return value === 'column' || value === 'dock' ? value : null;
}
