export { ConversationPeople, type ConversationPeopleProps, type PeopleDialog } from './conversation-people/index.ts';
