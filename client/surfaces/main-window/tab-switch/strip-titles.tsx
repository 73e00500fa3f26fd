// Titles stacked in one place, each shown by how near the tab strip is to its tab: fully on its
// tab, gone half a tab away, sliding by up to 12 px. Styles are written per frame while the strip
// moves; nothing re-renders.
import { useRef } from 'react';
import { useFrameLoop } from '../hooks/frame-loop.tsx';
import { isMoving, valueAt } from '../model/motion.ts';
import { titleOpacity, titleShift } from '../model/tab-strip.ts';
import { useMainWindow, useNavigation } from '../navigation-context.tsx';

export function StripTitles(props: { titles: readonly string[]; className?: string }) {
  const { now } = useMainWindow();
  const strip = useNavigation((state) => state.strip);
  const spans = useRef<(HTMLSpanElement | null)[]>([]);
  useFrameLoop(() => {
    const t = now();
    const p = valueAt(strip, t);
    spans.current.forEach((span, i) => {
      if (!span) return;
      span.style.opacity = String(titleOpacity(i, p));
      span.style.transform = `translateX(${titleShift(i, p)}px)`;
    });
    return isMoving(strip, t);
  }, [strip]);
  const current = Math.round(strip.to);
  return (
    <span className={['strip-titles', props.className].filter(Boolean).join(' ')}>
      {props.titles.map((title, i) => (
        <span key={title} ref={(el) => void (spans.current[i] = el)} className="strip-titles__title" aria-hidden={i !== current ? true : undefined}>
          {title}
        </span>
      ))}
    </span>
  );
}
