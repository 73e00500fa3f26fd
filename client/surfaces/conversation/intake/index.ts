export { useConversationIntake, useAttachSource, type AttachSource, type IntakeBinding } from './use-intake.tsx';
export { IntakeRows } from './intake-rows.tsx';
export { AttachStatus } from './attach-status.tsx';
export { attachMenuPhase, attachPickStatus, type AttachMenuPhase, type AttachPickStatus } from './attach-source.ts';
export { useDropIntake } from './use-drop-intake.tsx';
