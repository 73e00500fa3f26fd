// De-identification lives in deidentify/; this is its front door for the other layers.
export * from './deidentify/index.ts';
