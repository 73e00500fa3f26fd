// Offers text as a file download: a link with a download name over an object address, released
// right after. The host saves it in the downloads folder and numbers a name that is taken.
export function downloadText(filename: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = filename;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  // The click has handed the address to the download; a later tick is enough to let it go.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
