// A turn's text as Markdown, block by block: a finished block keeps its DOM nodes while the reply
// grows below it, the last block of a streaming reply is repaired before it is drawn, and
// footnotes are numbered over the whole reply and listed once after the last block. Tables, flat
// lists and fenced code are drawn in parts (rows, items, the code's text) in the very nodes the
// parse would make, so the block a reply is writing costs what is new in it, not its length.
import { memo, useEffect, useMemo, useRef, useState, type ComponentProps, type ReactNode } from 'react';
import Markdown, { defaultUrlTransform, type Components } from 'react-markdown';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import { FOOTNOTE_HREF_PREFIX, type Footnote } from '../../../conversation/markdown/definitions.ts';
import { readCodeFence, type CodeFence } from '../../../conversation/markdown/code-fence.ts';
import { readItemList, type ItemList } from '../../../conversation/markdown/item-list.ts';
import { needsGfm } from '../../../conversation/markdown/gfm.ts';
import { readRowTable, type RowTable } from '../../../conversation/markdown/row-table.ts';
import { isLiveHref } from '../../../conversation/markdown/links.ts';
import { createReplyBlockReader, type ReplyBlockReader } from '../../../conversation/markdown/reply-blocks.ts';
import { CheckIcon, CopyIcon } from '../icons/index.ts';
import { createParsedMarkdown } from './parsed-markdown.tsx';
import { writeClipboardText } from '../platform/clipboard.browser.ts';
import { ItemListBlock } from './item-list.tsx';
import { RowTableBlock, type InlineCell } from './row-table.tsx';
import './markdown-surface.css';

export const STILL_WRITING = 'Still writing the reply';
export const COPY_CODE_LABEL = 'Copy code to clipboard';
export const CODE_COPIED = 'Code copied to clipboard.';
const COPIED_MS = 1400;

interface RenderContext {
  /** The user's own text shows its images; a reply's images stay inert. */
  mine: boolean;
  idPrefix: string;
}

type HastNode = { type: string; value?: string; children?: HastNode[]; properties?: { className?: string[] } };

function textOf(node: HastNode | undefined): string {
  if (!node) return '';
  if (node.type === 'text') return node.value ?? '';
  return (node.children ?? []).map(textOf).join('');
}

function CodeBlock({ node, children }: { node?: HastNode; children?: ReactNode }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | null>(null);
  useEffect(() => () => {
    if (timer.current !== null) window.clearTimeout(timer.current);
  }, []);
  const code = textOf(node).replace(/\n$/, '');
  const language = /language-([\w+#.-]+)/.exec((node?.children?.[0]?.properties?.className ?? []).join(' '))?.[1];
  return (
    <div className="md-code" data-copied={copied ? 'true' : undefined}>
      <div className="md-code__bar">
        <span className="md-code__language">{language ?? 'code'}</span>
        <button
          type="button"
          className="md-code__copy"
          aria-label={COPY_CODE_LABEL}
          title={copied ? 'Copied' : 'Copy'}
          onClick={() => {
            void writeClipboardText(code).then((done) => {
              if (!done) return;
              setCopied(true);
              if (timer.current !== null) window.clearTimeout(timer.current);
              timer.current = window.setTimeout(() => setCopied(false), COPIED_MS);
            });
          }}
        >
          {copied ? <CheckIcon /> : <CopyIcon />}
          <span>{copied ? 'Copied' : 'Copy'}</span>
        </button>
      </div>
      <div className="md-code__scroll" role="region" aria-label="Scrollable code block" tabIndex={0}>
        <pre>{children}</pre>
      </div>
      <span className="visually-hidden" role="status">{copied ? CODE_COPIED : ''}</span>
    </div>
  );
}

function scrollToFootnote(event: React.MouseEvent<HTMLAnchorElement>, id: string) {
  event.preventDefault();
  document.getElementById(id)?.scrollIntoView({ block: 'center', behavior: 'smooth' });
}

function componentsFor({ mine, idPrefix }: RenderContext): Components {
  return {
    a({ href, children }) {
      if (typeof href === 'string' && href.startsWith(FOOTNOTE_HREF_PREFIX)) {
        const label = decodeURIComponent(href.slice(FOOTNOTE_HREF_PREFIX.length));
        const target = `${idPrefix}-fn-${label}`;
        return (
          <sup className="md-footnote-ref">
            <a href={`#${target}`} id={`${idPrefix}-fnref-${label}`} onClick={(event) => scrollToFootnote(event, target)}>
              {children}
            </a>
          </sup>
        );
      }
      if (!isLiveHref(href)) return <span className="md-dead-link">{children}</span>;
      return (
        <a href={href} target="_blank" rel="noopener noreferrer">
          {children}
        </a>
      );
    },
    img({ src, alt }) {
      if (!mine || typeof src !== 'string' || src === '') {
        return <span className="md-image-inert" title={alt ?? undefined}>{alt ? `[${alt}]` : '[image]'}</span>;
      }
      return <img className="md-image" src={src} alt={alt ?? ''} loading="lazy" />;
    },
    table({ children }) {
      return (
        <div className="md-table" role="region" aria-label="Scrollable data table" tabIndex={0}>
          <table>{children}</table>
        </div>
      );
    },
    pre: CodeBlock as Components['pre'],
    input(props: ComponentProps<'input'>) {
      return <input {...props} disabled readOnly />;
    },
  };
}

function urlTransform(url: string, key: string): string {
  if (key === 'href') return url.startsWith(FOOTNOTE_HREF_PREFIX) || isLiveHref(url) ? url : '';
  return defaultUrlTransform(url);
}

const remarkPlugins = [remarkGfm, remarkBreaks];
// For a block without anything the GitHub extensions read: the same nodes, a much cheaper parse.
const plainPlugins = [remarkBreaks];
const pluginsFor = (source: string) => (needsGfm(source) ? remarkPlugins : plainPlugins);

const componentCache = new Map<string, Components>();

function cachedComponents(context: RenderContext): Components {
  const key = `${context.mine ? 1 : 0}:${context.idPrefix}`;
  let components = componentCache.get(key);
  if (!components) {
    components = componentsFor(context);
    componentCache.set(key, components);
    // Thread rows come and go; a handful of recent turns is all that needs to stay warm.
    if (componentCache.size > 64) componentCache.delete(componentCache.keys().next().value as string);
  }
  return components;
}

const parsed = createParsedMarkdown();

/**
 * A block parsed whole: the surface's drawing of anything it does not draw in parts. `keep`: the
 * block is finished, and its parse is kept for the next time it is drawn.
 */
export const MarkdownBlock = memo(function MarkdownBlock({ source, mine, idPrefix, keep = true }: { source: string; keep?: boolean } & RenderContext) {
  const options = { remarkPlugins: pluginsFor(source), components: cachedComponents({ mine, idPrefix }), urlTransform, children: source };
  return parsed.render(`${mine ? 1 : 0}:${idPrefix}:${source}`, options, keep);
});

// A table cell's text is inline Markdown: read as a paragraph of its own and drawn without it.
const unwrapParagraph: Components['p'] = ({ children }) => <>{children}</>;

function useInlineCell(context: RenderContext): InlineCell {
  const { mine, idPrefix } = context;
  return useMemo(() => {
    const components = { ...cachedComponents({ mine, idPrefix }), p: unwrapParagraph };
    return memo(function InlineMarkdown({ text }: { text: string }) {
      return (
        <Markdown remarkPlugins={pluginsFor(text)} components={components} urlTransform={urlTransform}>
          {text}
        </Markdown>
      );
    });
  }, [mine, idPrefix]);
}

function RowTable({ table, mine, idPrefix }: { table: RowTable } & RenderContext) {
  return <RowTableBlock table={table} Inline={useInlineCell({ mine, idPrefix })} />;
}

function FlatList({ list, mine, idPrefix }: { list: ItemList } & RenderContext) {
  return <ItemListBlock list={list} Inline={useInlineCell({ mine, idPrefix })} />;
}

/** Fenced code drawn straight from its text, in the nodes the parse would give the code block. */
function FencedCode({ fence }: { fence: CodeFence }) {
  const className = fence.language ? [`language-${fence.language}`] : undefined;
  // The code block reads its text and language from the element the parse would hand it.
  const code: HastNode = { type: 'element', properties: className ? { className } : {}, children: [{ type: 'text', value: fence.code }] };
  const node: HastNode = { type: 'element', children: [code] };
  return (
    <CodeBlock node={node}>
      <code className={className?.[0]}>{fence.code}</code>
    </CodeBlock>
  );
}

/**
 * One block of the surface: a table drawn row by row, fenced code from its text and a flat list
 * item by item where they can be (a reply writes them at every frame), anything else parsed whole.
 */
const Block = memo(function Block({ source, mine, idPrefix, keep }: { source: string; keep: boolean } & RenderContext) {
  const table = readRowTable(source);
  if (table) return <RowTable table={table} mine={mine} idPrefix={idPrefix} />;
  const fence = readCodeFence(source);
  if (fence) return <FencedCode fence={fence} />;
  const list = readItemList(source);
  if (list) return <FlatList list={list} mine={mine} idPrefix={idPrefix} />;
  return <MarkdownBlock source={source} mine={mine} idPrefix={idPrefix} keep={keep} />;
});

function Footnotes({ footnotes, mine, idPrefix, keep }: { footnotes: readonly Footnote[]; keep: boolean } & RenderContext) {
  return (
    <section className="md-footnotes" aria-label="Footnotes">
      <ol>
        {footnotes.map((footnote) => (
          <li key={footnote.label} id={`${idPrefix}-fn-${footnote.label}`}>
            <MarkdownBlock source={footnote.text} mine={mine} idPrefix={idPrefix} keep={keep} />
            <a
              className="md-footnote-back"
              href={`#${idPrefix}-fnref-${footnote.label}`}
              aria-label={`Back to reference ${footnote.number}`}
              onClick={(event) => scrollToFootnote(event, `${idPrefix}-fnref-${footnote.label}`)}
            >
              ↩
            </a>
          </li>
        ))}
      </ol>
    </section>
  );
}

export interface MarkdownSurfaceProps {
  source: string;
  streaming?: boolean;
  mine?: boolean;
  /** Unique per turn, so footnote anchors of two turns never meet. */
  idPrefix: string;
}

export function MarkdownSurface({ source, streaming = false, mine = false, idPrefix }: MarkdownSurfaceProps) {
  // Each surface reads its own text: a streaming reply is read again at every frame from where
  // the previous read left off.
  const reader = useRef<ReplyBlockReader | null>(null);
  reader.current ??= createReplyBlockReader();
  const { sources, footnotes } = reader.current.read(source, streaming);
  return (
    <div className="markdown-surface" data-streaming={streaming ? 'true' : undefined}>
      {sources.map((block, index) =>
        block === '' ? null : <Block key={index} source={block} mine={mine} idPrefix={idPrefix} keep={!streaming || index < sources.length - 1} />,
      )}
      {footnotes.length > 0 ? <Footnotes footnotes={footnotes} mine={mine} idPrefix={idPrefix} keep={!streaming} /> : null}
      {streaming ? <span className="visually-hidden" role="status">{STILL_WRITING}</span> : null}
    </div>
  );
}
