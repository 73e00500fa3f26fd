// The soft shadow under a rounded frame, drawn so that scrolling the thread inside it stays cheap.
// WebKit's software renderer repaints every blurred shadow whose clipped-out shape is not a plain
// rectangle wherever the thread repaints, which is the whole frame on every scrolled frame. So the
// frame casts it from its square box (cut out exactly by that box, nothing to paint inside it),
// and only the four corners, outside the rounded edge, draw the rounded shadow, each through a
// clip the size of one corner.
const CORNERS = ['top-left', 'top-right', 'bottom-left', 'bottom-right'] as const;

export function FrameShadow() {
  return (
    <>
      {CORNERS.map((corner) => (
        <span key={corner} className="frame-shadow__corner" data-corner={corner} aria-hidden="true" />
      ))}
    </>
  );
}
