// The four paths of the client. The board root comes with the entry module; the other surfaces
// are fetched on their first visit, with a canvas-coloured block while their code arrives. Any
// other path renders nothing.
import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from 'react';
import { Route, Routes } from 'react-router';
import { BoardRoot } from './board-root.tsx';

const SupportRoute = lazy(() => import('./support-route.tsx'));
const ModeRoute = lazy(() => import('./mode-route.tsx'));
const UiLabRoute = lazy(() => import('./ui-lab-route.tsx'));

export function CanvasFallback() {
  return <div className="canvas-fallback" data-fallback="loading" />;
}

function Lazily({ surface: Surface }: { surface: LazyExoticComponent<ComponentType> }) {
  return (
    <Suspense fallback={<CanvasFallback />}>
      <Surface />
    </Suspense>
  );
}

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<BoardRoot />} />
      <Route path="/support/:linkId" element={<Lazily surface={SupportRoute} />} />
      <Route path="/mode" element={<Lazily surface={ModeRoute} />} />
      <Route path="/ui-lab" element={<Lazily surface={UiLabRoute} />} />
      <Route path="*" element={null} />
    </Routes>
  );
}
