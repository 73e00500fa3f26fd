// The mode surface is not part of this build yet: its route loads this module, which shows nothing,
// so the path, the lazy loading and its fallback are already in place.
export default function ModeRoute() {
  return null;
}
