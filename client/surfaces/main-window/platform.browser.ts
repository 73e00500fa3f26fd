// Which platform's shortcut labels to show: ⌘ on macOS, Ctrl everywhere else.
import type { Platform } from './model/actions.ts';

export function pagePlatform(): Platform {
  if (typeof navigator === 'undefined') return 'other';
  const hinted = (navigator as Navigator & { userAgentData?: { platform?: string } }).userAgentData?.platform;
  return /mac/i.test(hinted ?? navigator.platform ?? '') ? 'mac' : 'other';
}
