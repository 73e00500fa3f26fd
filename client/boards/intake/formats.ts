// The kinds of file a conversation takes in, told apart by extension alone: the MIME type a
// picker or a drop reports is often empty or generic, the name is always there.

export type AttachmentFormat = 'markdown' | 'text' | 'delimited' | 'sheet' | 'json' | 'code' | 'pdf' | 'doc' | 'archive' | 'unknown';

export interface FormatRecord {
  badge: string;
  /** Width over height of the format's content when drawn as a page or sheet. */
  contentAspect: number;
  textual: boolean;
  extensions: readonly string[];
}

export const ATTACHMENT_FORMATS: Readonly<Record<AttachmentFormat, FormatRecord>> = {
  markdown: { badge: 'MD', contentAspect: 1.62, textual: true, extensions: ['md', 'markdown', 'mdx'] },
  text: { badge: 'TXT', contentAspect: 1.62, textual: true, extensions: ['txt', 'text', 'log', 'rtf'] },
  delimited: { badge: 'CSV', contentAspect: 1.9, textual: true, extensions: ['csv', 'tsv'] },
  sheet: { badge: 'XLSX', contentAspect: 1.9, textual: false, extensions: ['xlsx', 'xls', 'xlsm'] },
  json: { badge: 'JSON', contentAspect: 1.42, textual: true, extensions: ['json', 'jsonl', 'ndjson'] },
  code: {
    badge: 'CODE',
    contentAspect: 1.5,
    textual: true,
    extensions: ['ts', 'tsx', 'js', 'jsx', 'py', 'rb', 'go', 'rs', 'sh', 'sql', 'yml', 'yaml', 'toml', 'html', 'css', 'xml'],
  },
  pdf: { badge: 'PDF', contentAspect: 1 / 1.294, textual: false, extensions: ['pdf'] },
  doc: { badge: 'DOCX', contentAspect: 1 / 1.294, textual: false, extensions: ['docx', 'doc'] },
  archive: { badge: 'ZIP', contentAspect: 1.62, textual: false, extensions: ['zip', 'gz', 'tar'] },
  unknown: { badge: 'FILE', contentAspect: 1.62, textual: false, extensions: [] },
};

const BY_EXTENSION = new Map<string, AttachmentFormat>(
  (Object.entries(ATTACHMENT_FORMATS) as [AttachmentFormat, FormatRecord][]).flatMap(([format, record]) =>
    record.extensions.map((extension) => [extension, format] as const),
  ),
);

/** The lower-cased text after the last "." of the last path segment; none without one. */
export function fileExtension(name: string): string | null {
  const segment = name.split(/[/\\]/).pop() ?? '';
  const dot = segment.lastIndexOf('.');
  if (dot < 0 || dot === segment.length - 1) return null;
  return segment.slice(dot + 1).toLowerCase();
}

export function attachmentFormat(name: string): AttachmentFormat {
  const extension = fileExtension(name);
  return (extension !== null && BY_EXTENSION.get(extension)) || 'unknown';
}

/** The label a document carries: its format's badge, or for a format we do not know its own extension. */
export function attachmentBadge(name: string): string {
  const format = attachmentFormat(name);
  if (format !== 'unknown') return ATTACHMENT_FORMATS[format].badge;
  const extension = fileExtension(name);
  return extension === null ? ATTACHMENT_FORMATS.unknown.badge : extension.toUpperCase().slice(0, 5);
}

export function isAttachmentFormat(value: unknown): value is AttachmentFormat {
  return typeof value === 'string' && Object.hasOwn(ATTACHMENT_FORMATS, value);
}
