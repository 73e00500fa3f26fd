import type { Rule } from 'eslint';

export declare const LAYERS: readonly string[];
export declare function layerOf(file: string): string | null;
export declare const layersPlugin: { rules: { 'layer-order': Rule.RuleModule } };
