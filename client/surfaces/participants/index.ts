export { ConversationPeople, PatientQuestion, type PatientQuestionProps, type ConversationPeopleProps, type PeopleDialog } from './conversation-people/index.ts';
