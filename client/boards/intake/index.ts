export * from './formats.ts';
export * from './media-size.ts';
export * from './intake.ts';
export * from './intakes.ts';
export * from './graveyard.ts';
