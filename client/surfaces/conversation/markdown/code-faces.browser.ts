// The faces of a reply's code, readied before any reply needs them. The window draws no code at
// start, and WebKit readies a web font the first time text is laid out in it, inside that frame:
// the first code block of a streaming reply then held the page for 30-50 ms. Asked for once the
// first frames are on screen, in a task of its own, the faces are ready long before.
export const CODE_FACES = ['400 1em "JetBrains Mono"', '500 1em "JetBrains Mono"'] as const;

export function readyCodeFaces(fonts: FontFaceSet | undefined = typeof document === 'undefined' ? undefined : document.fonts): void {
  if (!fonts) return;
  for (const face of CODE_FACES) {
    // A face that cannot be loaded falls back to the system's monospace, as it would anyway.
    fonts.load(face).catch(() => undefined);
  }
}
