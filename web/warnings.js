// What the page notices about an input and its run that the program
// cannot tell by itself.  Contract:
//   pageWarnings.of(bytes, r)   the codes for the input's bytes (null: no
//                               file) and its run r (see page.js), in this
//                               order: rows, decimal-comma, utf16,
//                               distinct-t, not-finite, precision, span;
//                               each has its texts in texts.js
//                               (warningTexts).
//   pageWarnings.rowsOf(bytes)  the rows of a table of samples, one a line,
//                               as [x, y, t] number words, if the input's
//                               lines are five or more rows of three
//                               numbers: after any lines of words alone (a
//                               header, a units row), before any such lines
//                               (a footer), each row perhaps with a note
//                               after its numbers; null otherwise.  Of a
//                               long input, the whole lines of its first
//                               64 KiB are looked at.
//   pageWarnings.threeRows(rows) six such rows rearranged as the program
//                               reads them: the x line, the y line, the t
//                               line.
//   pageWarnings.markless16(bytes) 'utf-16le' or 'utf-16be' for UTF-16
//                               without a mark, whatever its characters;
//                               else null.
//   pageWarnings.asSamples(rows) the rows as samples, one a row: {x, y, t}.
'use strict';
import cubicfitTexts from '../src/texts.json' with {type: 'json'};
import {distinctCount} from './exact.js';

const pageWarnings = (() => {
  // A table pasted or saved is short; of a longer input its start is
  // looked at.
  const rowsLimit = 65536;
  // Fewer rows than this are not taken for a table of samples.
  const fewestRows = 5;
  // The parameter value of the shape file's last point.
  const lastPoint = 1.05;
  // The program's line on rounding errors (src/texts.json).
  const imprecise = cubicfitTexts.texts.imprecise;
  const sjis = new TextDecoder('shift_jis');
  const number = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
  // A number written with a decimal comma, as some locales' spreadsheets
  // save it: the program reads its integer part and stops at the comma.
  const commaNumber = /^[+-]?(\d+,\d*|,\d+)([eE][+-]?\d+)?$/;

  // The non-empty lines of the input's start, trimmed: a line cut by the
  // limit is left out.
  function linesOf(bytes) {
    const cut = bytes.length > rowsLimit;
    const lines = new TextDecoder('utf-8').decode(bytes.subarray(0, rowsLimit)).split(/\r?\n/);
    if (cut) lines.pop();
    return lines.map((l) => l.trim()).filter((l) => l !== '');
  }

  function rowsOf(bytes) {
    if (!bytes) return null;
    const words = linesOf(bytes).map((l) => l.split(/[ \t,;]+/));
    const wordsAlone = (w) => !w.some((word) => number.test(word));
    const isRow = (w) => w.length >= 3 && w.slice(0, 3).every((word) => number.test(word)) &&
        !(w.length > 3 && number.test(w[3]));
    let first = 0;
    while (first < words.length && wordsAlone(words[first])) ++first;
    let end = words.length;
    while (end > first && wordsAlone(words[end - 1])) --end;
    const body = words.slice(first, end);
    return body.length >= fewestRows && body.every(isRow) ? body.map((w) => w.slice(0, 3)) : null;
  }

  function hasDecimalComma(bytes) {
    return !!bytes && linesOf(bytes).some((l) => l.split(/[ \t;]+/).some((w) => commaNumber.test(w)));
  }

  // UTF-16 without a byte-order mark: text in which every code unit is a
  // character (none is 0, no surrogate stands alone) and at least half of
  // them are ASCII or Latin-1, as the digits, blanks and line ends of data
  // are: in little-endian order their high byte, the second, is 0; in
  // big-endian order the first.  Text in any 8-bit encoding has no 0 byte.
  // A last byte alone is no character (unless the start is cut).
  function markless16(bytes) {
    if (!bytes || bytes.length === 0) return null;
    // Of a long input, its start, which may end inside a character.
    const start = bytes.subarray(0, Math.min(bytes.length, rowsLimit));
    const zeros = (at) => {
      let n = 0;
      for (let i = at; i < start.length; i += 2) n += start[i] === 0 ? 1 : 0;
      return n;
    };
    const [le, be] = [zeros(1), zeros(0)];
    // Where both orders have as many, little-endian: Notepad's "Unicode"
    // and its default UTF-16.
    const order = le >= be ? 'utf-16le' : 'utf-16be';
    if (2 * Math.max(le, be) < start.length / 2) return null;
    try {
      const text = new TextDecoder(order, {fatal: true, ignoreBOM: true}).decode(start, {stream: bytes.length > rowsLimit});
      return text.includes('\0') ? null : order;
    } catch {
      return null;
    }
  }

  function of(bytes, r) {
    const found = [];
    if (rowsOf(bytes)) found.push('rows');
    if (hasDecimalComma(bytes)) found.push('decimal-comma');
    if ((bytes && bytes.length >= 2 &&
        ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) ||
        markless16(bytes)) {
      found.push('utf16');
    }
    if (r.coefficients) {
      if (distinctCount(r.samples.t) < 4) found.push('distinct-t');
      const values = [...r.samples.x, ...r.samples.y, ...r.samples.t,
        ...r.coefficients.x, ...r.coefficients.y];
      if (!values.every(Number.isFinite)) found.push('not-finite');
      if (sjis.decode(r.stdout).split('\n').some((l) => l.startsWith(imprecise))) found.push('precision');
      if (r.samples.t.some((u) => u < 0 || u > lastPoint)) found.push('span');
    }
    return found;
  }

  // The six rows rearranged as the program reads them: x, y, t.
  function threeRows(rows) {
    return [0, 1, 2].map((k) => rows.map((r) => r[k]).join(' ')).join('\n') + '\n';
  }

  // The rows as samples, one a row.
  function asSamples(rows) {
    return {x: rows.map((r) => r[0]), y: rows.map((r) => r[1]), t: rows.map((r) => r[2])};
  }

  return {of, rowsOf, threeRows, markless16, asSamples};
})();

export {pageWarnings};
