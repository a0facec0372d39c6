// What the page notices about an input and its run that the program
// cannot tell by itself.  Contract:
//   pageWarnings.of(bytes, r)   the codes for the input's bytes (null: no
//                               file) and its run r (see page.js), in this
//                               order: rows, utf16, distinct-t, not-finite,
//                               precision, span; each has its texts in
//                               texts.js (warningTexts).
//   pageWarnings.rowsOf(bytes)  the six rows of three number words, if the
//                               input is six lines of three numbers and
//                               nothing else; null otherwise.
//   pageWarnings.threeRows(rows) those rows rearranged as the program reads
//                               them: the x line, the y line, the t line.
//                               A header line of three words before six
//                               rows is not one of them.
//   pageWarnings.markless16(bytes) 'utf-16le' or 'utf-16be' for UTF-16
//                               without a mark (every other byte 0), else
//                               null.
//   pageWarnings.asRead(rows), asSamples(rows)  the two readings of six
//                               rows of three: {x, y, t} as the program
//                               reads them, and as one sample a row.
'use strict';
import cubicfitTexts from '../src/texts.json' with {type: 'json'};

const pageWarnings = (() => {
  // A six-row paste is short; a longer input is not looked at for one.
  const rowsLimit = 4096;
  // The parameter value of the shape file's last point.
  const lastPoint = 1.05;
  // The program's line on rounding errors (src/texts.json).
  const imprecise = cubicfitTexts.texts.imprecise;
  const sjis = new TextDecoder('shift_jis');

  // The six rows of three number words, if the input is six lines of
  // three numbers and nothing else; null otherwise.
  // A line of a spreadsheet's header: words, none of them a number.
  function rowsOf(bytes) {
    if (!bytes || bytes.length > rowsLimit) return null;
    const number = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
    const lines = new TextDecoder('utf-8').decode(bytes).split(/\r?\n/)
        .map((l) => l.trim()).filter((l) => l !== '');
    const rows = lines.map((l) => l.split(/[ \t,;]+/));
    const isRow = (r) => r.length === 3 && r.every((w) => number.test(w));
    const isHeader = (r) => r.length === 3 && r.every((w) => !number.test(w));
    const body = rows.length === 7 && isHeader(rows[0]) ? rows.slice(1) : rows;
    return body.length === 6 && body.every(isRow) ? body : null;
  }

  // UTF-16 without a byte-order mark: text of ASCII characters whose every
  // other byte is 0, little-endian (0 after each) or big-endian (before).
  function markless16(bytes) {
    if (!bytes || bytes.length < 4 || bytes.length % 2 !== 0) return null;
    for (const [order, zero] of [['utf-16le', 1], ['utf-16be', 0]]) {
      let fits = true;
      for (let i = 0; i < bytes.length && fits; i += 2) {
        const c = bytes[i + 1 - zero];
        fits = bytes[i + zero] === 0 && c !== 0 && c < 0x80;
      }
      if (fits) return order;
    }
    return null;
  }

  function of(bytes, r) {
    const found = [];
    if (rowsOf(bytes)) found.push('rows');
    if ((bytes && bytes.length >= 2 &&
        ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) ||
        markless16(bytes)) {
      found.push('utf16');
    }
    if (r.coefficients) {
      if (new Set(r.samples.t).size < 4) found.push('distinct-t');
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

  // The samples as the program reads six rows of three: x, then y, then t,
  // six numbers each, in the order they stand.
  function asRead(rows) {
    const all = rows.flat();
    return {x: all.slice(0, 6), y: all.slice(6, 12), t: all.slice(12, 18)};
  }

  // The same rows as samples, one a row.
  function asSamples(rows) {
    return {x: rows.map((r) => r[0]), y: rows.map((r) => r[1]), t: rows.map((r) => r[2])};
  }

  return {of, rowsOf, threeRows, markless16, asRead, asSamples};
})();

export {pageWarnings};
