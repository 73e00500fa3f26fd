// The personas section of the settings sheet: the row of personas on offer, the studio of the
// selected one, and the archive.
import { useMemo, useState, useSyncExternalStore } from 'react';
import type { ConnectionCatalogue } from '../../../connections/probe/connection-catalogue.ts';
import type { LocalRuntimeId } from '../../../connections/registry.ts';
import { offeredCatalogue, type OfferedCatalogue } from '../../../connections/offered.ts';
import type { PersonaStore } from '../../../conversation/personas/store.ts';
import { useExperience } from '../../../frame/experience-provider.tsx';
import { usePersonas } from '../../personas/index.ts';
import { useServices } from '../../services/index.ts';
import { ArchiveList } from './archive-list/index.ts';
import { PersonaRow } from './persona-row/index.ts';
import { StudioCard } from './studio/index.ts';
import { localBlockView } from './local-block.ts';
import { createStudio } from './studio-model.ts';
import { studioTexts } from './studio-texts.ts';
import './personas-section.css';

const pageIds = { now: () => Date.now(), random: () => Math.random() };

export function PersonasSection() {
  const { personas, profile, connections } = useServices();
  const { activeMode } = useExperience();
  const offered = useMemo(() => offeredCatalogue(profile, activeMode), [profile, activeMode]);
  // What is offered decides the row; a change of it starts the studio afresh.
  return <PersonaStudio key={offered.offeredModelIds.join(' ')} personas={personas} connections={connections} offered={offered} />;
}

function PersonaStudio(props: { personas: PersonaStore; connections: ConnectionCatalogue; offered: OfferedCatalogue }) {
  const { personas, connections, offered } = props;
  const [studio] = useState(() =>
    createStudio({
      personas,
      offeredModelIds: offered.offeredModelIds,
      ids: pageIds,
      local: {
        selection: () => connections.getSnapshot().snapshot.localSelection ?? null,
        select: ({ connection, model }) => connections.selectLocalModel(connection as LocalRuntimeId, model),
      },
    }),
  );
  const state = useSyncExternalStore(studio.subscribe, studio.getSnapshot, studio.getSnapshot);
  const catalogue = useSyncExternalStore(connections.subscribe, connections.getSnapshot, connections.getSnapshot);
  const snapshot = usePersonas();
  return (
    <div className="personas-section">
      {(snapshot.unreadableCount > 0 || snapshot.storageUnreadable) && (
        <div className="personas-section__notes" role="note">
          {snapshot.storageUnreadable && <p className="personas-section__note">{studioTexts.storageUnreadable}</p>}
          {snapshot.unreadableCount > 0 && <p className="personas-section__note">{studioTexts.unreadable(snapshot.unreadableCount)}</p>}
        </div>
      )}
      <PersonaRow
        row={state.row.map((p) => (p.id === state.selectedId ? state.draft : p))}
        selectedId={state.selectedId}
        activeId={snapshot.active.id}
        onSelect={(id) => studio.select(id)}
        onCreate={() => studio.create()}
      />
      <StudioCard state={state} studio={studio} offeredModels={offered.offeredModels} local={localBlockView(catalogue, state.draft)} />
      {snapshot.archived.length > 0 && <ArchiveList archived={snapshot.archived} onRestore={(id) => studio.restore(id)} />}
    </div>
  );
}
