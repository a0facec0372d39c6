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
'use strict';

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
  function rowsOf(bytes) {
    if (!bytes || bytes.length > rowsLimit) return null;
    const number = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
    const lines = new TextDecoder('utf-8').decode(bytes).split(/\r?\n/)
        .map((l) => l.trim()).filter((l) => l !== '');
    const rows = lines.map((l) => l.split(/[ \t,;]+/));
    const fits = rows.length === 6 && rows.every((r) => r.length === 3 && r.every((w) => number.test(w)));
    return fits ? rows : null;
  }

  function of(bytes, r) {
    const found = [];
    if (rowsOf(bytes)) found.push('rows');
    if (bytes && bytes.length >= 2 &&
        ((bytes[0] === 0xff && bytes[1] === 0xfe) || (bytes[0] === 0xfe && bytes[1] === 0xff))) {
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

  return {of, rowsOf, threeRows};
})();

if (typeof module !== 'undefined') module.exports = {pageWarnings};
