// Reads a picked or dropped picture on the page: its bytes into a data address (which survives a
// reload in the stored draft, where an object address would not) and its pixel size by decoding.
import type { DataUrlRead, IntakeReader, SizeDecode } from './intake.ts';

function readDataUrl(file: File): Promise<DataUrlRead> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve({ ok: true, url: typeof reader.result === 'string' ? reader.result : '' });
    reader.onabort = () => resolve({ ok: false, reason: 'abort' });
    // A file that was moved or deleted since it was chosen reads as NotFoundError.
    reader.onerror = () => resolve({ ok: false, reason: reader.error?.name === 'NotFoundError' ? 'gone' : 'error' });
    try {
      reader.readAsDataURL(file);
    } catch {
      resolve({ ok: false, reason: 'error' });
    }
  });
}

async function decodeSize(url: string): Promise<SizeDecode> {
  const image = new Image();
  image.src = url;
  try {
    await image.decode();
  } catch {
    return { ok: false };
  }
  return { ok: true, width: image.naturalWidth, height: image.naturalHeight };
}

export const pageFileReader: IntakeReader<File> = { readDataUrl, decodeSize };
