export { MentionPicker, ConversionHint } from './mention-picker.tsx';
