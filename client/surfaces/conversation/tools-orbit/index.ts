export { ToolsOrbit, type OrbitAction, type ToolsOrbitProps } from './tools-orbit.tsx';
