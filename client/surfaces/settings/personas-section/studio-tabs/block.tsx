// One titled block of a studio tab: an eyebrow, an optional line under it and a count beside it.
import { useId, type ReactNode } from 'react';
import { labelTextClass } from '../../../controls/label-text/index.ts';

export function StudioBlock(props: { heading: string; line?: string; aside?: ReactNode; children?: ReactNode }) {
  const id = useId();
  return (
    <section className="studio-block" aria-labelledby={id}>
      <header className="studio-block__head">
        <div>
          <h3 id={id} className={`${labelTextClass} studio-block__heading`}>
            {props.heading}
          </h3>
          {props.line && <p className="studio-block__line">{props.line}</p>}
        </div>
        {props.aside !== undefined && <span className={`${labelTextClass} studio-block__aside`}>{props.aside}</span>}
      </header>
      {props.children}
    </section>
  );
}

export function Footnote(props: { children: ReactNode }) {
  return <p className="studio-footnote">{props.children}</p>;
}
