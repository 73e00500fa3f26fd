// The soft shadow under a rounded frame, drawn so that repainting the frame stays cheap. WebKit's
// software renderer repaints every blurred shadow whose clipped-out shape is not a plain rectangle
// wherever the thread repaints, which is the whole frame on every scrolled frame, and a blurred
// shadow as large as the frame at each repaint that reaches its edge. So outside the frame's square
// box the shadow is a band of gradients along each edge (frame-shadow.css), and only the four
// corners, outside the rounded edge, draw the rounded shadow, each through a clip the size of one
// corner.
const CORNERS = ['top-left', 'top-right', 'bottom-left', 'bottom-right'] as const;
const EDGES = ['top', 'right', 'bottom', 'left'] as const;

export function FrameShadow() {
  return (
    <>
      {EDGES.map((edge) => (
        <span key={edge} className="frame-shadow__edge" data-edge={edge} aria-hidden="true" />
      ))}
      {CORNERS.map((corner) => (
        <span key={corner} className="frame-shadow__corner" data-corner={corner} aria-hidden="true" />
      ))}
    </>
  );
}
