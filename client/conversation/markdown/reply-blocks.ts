// What a turn's Markdown is drawn from, block by block, read again at every frame of a streaming
// reply. Only what changed is worked out again: the split goes on from the first block that may
// still change, each block's definitions are scanned once, and a block's source is rebuilt only
// when its text or the reply's definitions changed.
import { createBlockSplitter } from './blocks.ts';
import { blockSource, createDefinitionsCollector, type Footnote, type ReplyDefinitions } from './definitions.ts';
import { repairStreamingBlock } from './repair.ts';

export interface ReplyBlocks {
  /** The Markdown each block renders from, in order; '' for a block with nothing to draw. */
  sources: string[];
  footnotes: readonly Footnote[];
}

export interface ReplyBlockReader {
  /** The blocks of `text`; the last one repaired while the reply is still being written. */
  read(text: string, streaming: boolean): ReplyBlocks;
}

export function createReplyBlockReader(): ReplyBlockReader {
  const splitter = createBlockSplitter();
  const collector = createDefinitionsCollector();
  let built = new Map<string, { definitions: ReplyDefinitions; source: string }>();

  return {
    read(text, streaming) {
      const blocks = splitter.split(text);
      const last = blocks.length - 1;
      if (streaming && last >= 0) blocks[last] = repairStreamingBlock(blocks[last] as string);
      const definitions = collector.collect(blocks);
      const next = new Map<string, { definitions: ReplyDefinitions; source: string }>();
      const sources = blocks.map((block) => {
        const known = next.get(block) ?? built.get(block);
        const source = known && known.definitions === definitions ? known.source : blockSource(block, definitions);
        next.set(block, { definitions, source });
        return source;
      });
      built = next;
      return { sources, footnotes: definitions.footnotes };
    },
  };
}
