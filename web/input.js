// Reading the input: a file's bytes as the program gets them, and its
// start as the text area shows it.  Contract:
//   shownBytes            a file's bytes shown in the text area, at most.
//   readWhole(file)       the file's bytes as they are on disk now
//                         (Uint8Array); rejects with [key, ...args], the
//                         text (texts.js) that says why it cannot: the
//                         file is gone or changed (fileGone), or too large
//                         for the browser (fileTooLarge).
//   readStart(file)       its first shownBytes bytes.
//   forDisplay(bytes, whole)  those bytes as text for the text area, in
//                         the encoding they seem to be in; whole false for
//                         a start cut from a longer file.
import {pageWarnings} from './warnings.js';

export const shownBytes = 65536;

// The browsers read no file of 4 GiB or more whole: Firefox gives its size
// less 4 GiB of bytes, Chromium refuses it, as it refuses one of 2 GiB.
const readableSize = 2 ** 32;

export async function readWhole(file) {
  const tooLarge = ['fileTooLarge', file.name, file.size];
  if (file.size >= readableSize) throw tooLarge;
  try {
    return new Uint8Array(await file.arrayBuffer());
  } catch {
    // A file changed or gone cannot be read at all; one that reads in part
    // is there, unchanged, and too large to be read whole.
  }
  try {
    await file.slice(0, 1).arrayBuffer();
  } catch {
    throw ['fileGone', file.name];
  }
  throw tooLarge;
}

export async function readStart(file) {
  return new Uint8Array(await file.slice(0, shownBytes).arrayBuffer());
}

// For showing a file in the text area only; the program gets its bytes.
// A start cut from a longer file may end inside a character: decoded as a
// stream, its last bytes wait for the rest and show as nothing, in the
// encoding of the start.
export function forDisplay(bytes, whole) {
  const stream = {stream: !whole};
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder('utf-16le').decode(bytes, stream);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder('utf-16be').decode(bytes, stream);
  const markless = pageWarnings.markless16(bytes);
  if (markless) return new TextDecoder(markless).decode(bytes, stream);
  try {
    return new TextDecoder('utf-8', {fatal: true}).decode(bytes, stream);
  } catch {
    return new TextDecoder('shift_jis').decode(bytes, stream);
  }
}
