export { ServicesProvider, useServices, type Services } from './services.tsx';
export { WorkspaceSessionProvider, useWorkspaceSession, type WorkspaceSession } from './workspace-session.tsx';
export { ConnectionCatalogueFollower, useConnectionCatalogue } from './connection-catalogue.tsx';
