export { BoardRail, LibraryBoardPlane, LibraryPane } from './library-plane.tsx';
