// What the page notices about an input (warnings.js), without a browser:
//   node test_warnings.mjs
// The inputs are small texts and byte strings made here; the encodings
// come from node's Buffer.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';
import {pageWarnings} from './warnings.js';

const ascii = (text) => new Uint8Array(Buffer.from(text, 'ascii'));
const utf8 = (text) => new Uint8Array(Buffer.from(text, 'utf8'));
const example = '0 1.1 2.3 3.2 4.1 5\n0 1.6 2.1 1.9 2.3 3.4\n0 0.2 0.4 0.6 0.8 1\n';
// n lines of x, y and t, tab-separated, each perhaps with a note.
const rows = (n, note = '') => Array.from({length: n}, (_, i) => `${i}\t${i + 0.5}\t${i / 10}${note}\n`).join('');

describe('a table of samples, one a row', () => {
  it('is recognised in any number of rows, with a header, units, a footer or notes', () => {
    // An input, and how many rows the page must take from it (0: none).
    const cases = [
      ['six rows', rows(6), 6],
      ['five rows, the fewest', rows(5), 5],
      ['four rows', rows(4), 0],
      ['seven rows', rows(7), 7],
      ['twenty rows', rows(20), 20],
      ['a header line', 'x\ty\tt\n' + rows(6), 6],
      ['a header with units in it', 'x [mm]\ty [mm]\tt\n' + rows(7), 7],
      ['a header and a units row', 'x\ty\tt\nmm\tmm\ts\n' + rows(6), 6],
      ['a footer line', rows(6) + 'end of data\n', 6],
      ['a note in a fourth column', rows(6, '\tchecked twice'), 6],
      ['commas, Windows line ends, blank lines', rows(6).replace(/\t/g, ',').replace(/\n/g, '\r\n\r\n'), 6],
      ['semicolons', rows(6).replace(/\t/g, ';'), 6],
      // Numbers among the words: not a header.
      ['a header line with numbers among its words', 'x 1 2\n' + rows(6), 0],
      ['a footer with numbers among its words', rows(6) + 'total 15 18 1.5\n', 0],
      ['a line of words between rows', rows(3) + 'then\n' + rows(3), 0],
      ['a fourth number on a row', rows(5) + '5\t5.5\t0.5\t7\n', 0],
      ['a row of two numbers', rows(5) + '5\t5.5\n', 0],
      ['the program\'s own three lines of six', example, 0],
      ['nothing', '', 0],
    ];
    for (const [name, text, want] of cases) {
      const found = pageWarnings.rowsOf(ascii(text));
      assert.equal(found ? found.length : 0, want, name);
      assert.equal(pageWarnings.of(ascii(text), {coefficients: null}).includes('rows'), want > 0, `${name}: rows`);
    }
    assert.equal(pageWarnings.rowsOf(null), null, 'no file');
  });

  it('gives the rows\' numbers as they are written, without header, notes or footer', () => {
    const text = 'x\ty\tt\nmm\tmm\t-\n' + '0\t0\t0\tfirst\n1.1\t1.6\t0.2\n2.3\t2.1\t0.4\n3.2\t1.9\t0.6\n4.1\t2.3\t0.8\n' +
        '5\t3.4\t1\tlast\nend of data\n';
    const found = pageWarnings.rowsOf(ascii(text));
    assert.deepEqual([found[0], found[5]], [['0', '0', '0'], ['5', '3.4', '1']]);
    assert.deepEqual(pageWarnings.asSamples(found), {x: ['0', '1.1', '2.3', '3.2', '4.1', '5'],
      y: ['0', '1.6', '2.1', '1.9', '2.3', '3.4'], t: ['0', '0.2', '0.4', '0.6', '0.8', '1']});
    assert.equal(pageWarnings.threeRows(found), example);
  });

  it('is looked for in the whole lines of a long input\'s first 64 KiB', () => {
    const line = '1.25\t2.5\t0.125\n';
    const many = line.repeat(Math.ceil(65536 / line.length) + 10);
    // The cut falls inside a row, which is left out.
    assert.notEqual(65536 % line.length, 0);
    assert.equal(pageWarnings.rowsOf(ascii(many)).length, Math.floor(65536 / line.length));
    // Lines of 16 bytes: 4096 of them fill 64 KiB exactly.  A longer
    // first line moves every line end one byte on, past the limit.
    const line16 = '1.250\t2.5\t0.125\n';
    for (const [name, text, want] of [
      ['lines that end at 64 KiB', line16.repeat(4100), 4096],
      ['lines that end a byte past it', '1.2500\t2.5\t0.125\n' + line16.repeat(4100), 4095],
      ['64 KiB exactly, the last line without its line end', line16.repeat(4096).slice(0, -1) + '0', 4096],
    ]) {
      assert.equal(pageWarnings.rowsOf(ascii(text)).length, want, name);
    }
    const padded = (n) => ascii(rows(6).padEnd(n, ' '));
    assert.equal(pageWarnings.rowsOf(padded(65536)).length, 6);
    assert.equal(pageWarnings.rowsOf(padded(65537)).length, 6);
    // A long input whose start is no table.
    assert.equal(pageWarnings.rowsOf(ascii(example.padEnd(70000, ' ') + rows(6))), null);
  });
});

describe('UTF-16 without a byte-order mark', () => {
  it('is recognised whatever its characters, and nothing else is', () => {
    const le = (text) => new Uint8Array(Buffer.from(text, 'utf16le'));
    const be = (text) => new Uint8Array(Buffer.from(text, 'utf16le').swap16());
    const withNul = utf8(example);
    withNul[3] = 0;
    const cases = [
      ['ASCII, little-endian', le(example), 'utf-16le'],
      ['ASCII, big-endian', be(example), 'utf-16be'],
      ['a Japanese heading, little-endian', le('データ（x、y、t）\n' + example), 'utf-16le'],
      ['a Japanese heading, big-endian', be('データ（x、y、t）\n' + example), 'utf-16be'],
      // As many 0 bytes in either order's place: Notepad's order.
      ['a digit and an ideographic space', le('1\u3000'), 'utf-16le'],
      // U+3000 has a 0 byte in the other order's place.
      ['ideographic spaces between the numbers', le(example.replace(/ /g, '\u3000')), 'utf-16le'],
      ['one digit', le('1'), 'utf-16le'],
      // Half the characters ASCII, the fewest taken; fewer are not.
      ['half of the characters ASCII', le('デ1タ2'), 'utf-16le'],
      ['fewer than half ASCII', le('デ1タデ'), null],
      ['four NUL bytes alone', new Uint8Array(4), null],
      ['a NUL among ASCII', withNul, null],
      ['UTF-8', utf8('データ\n' + example), null],
      ['an odd number of bytes', new Uint8Array([...le(example), 0x31]), null],
      ['a surrogate alone', new Uint8Array([...le(example), 0x00, 0xd8]), null],
      ['nothing', new Uint8Array(0), null],
    ];
    for (const [name, bytes, want] of cases) {
      assert.equal(pageWarnings.markless16(bytes), want, name);
      assert.equal(pageWarnings.of(bytes, {coefficients: null}).includes('utf16'), want !== null, `${name}: utf16`);
    }
  });
});

describe('UTF-16 with a byte-order mark', () => {
  it('is recognised by its mark in either order, whatever its characters', () => {
    // Japanese throughout: hardly a 0 byte to tell it by, only its mark.
    const japanese = Buffer.from('データの説明：標本点の座標と媒介変数の値。', 'utf16le');
    const cases = [
      ['little-endian', new Uint8Array([0xff, 0xfe, ...japanese]), true],
      ['big-endian', new Uint8Array([0xfe, 0xff, ...Buffer.from(japanese).swap16()]), true],
      // Half a mark, or two of its halves alike, is none.
      ['0xFF, then a digit', new Uint8Array([0xff, ...ascii(example)]), false],
      ['a digit, then 0xFE', new Uint8Array([0x30, 0xfe, ...ascii(example)]), false],
      ['0xFF twice', new Uint8Array([0xff, 0xff, ...ascii(example)]), false],
      ['0xFE twice', new Uint8Array([0xfe, 0xfe, ...ascii(example)]), false],
    ];
    for (const [name, bytes, want] of cases) {
      assert.equal(pageWarnings.of(bytes, {coefficients: null}).includes('utf16'), want, name);
    }
  });
});

describe('the warnings of an input and its run', () => {
  it('names decimal commas', () => {
    for (const [name, text, want] of [
      ['decimal commas, tab-separated', '0\t1,1\t2,3\n0\t1,6\t2,1\n0\t0,2\t0,4\n', true],
      ['decimal commas, semicolon-separated', '0;1,1;2,3\n', true],
      ['one in the program\'s own layout', example.replace('1.1', '1,1'), true],
      ['a comma before the digits', '0 ,5 1\n', true],
      ['commas between numbers', rows(6).replace(/\t/g, ','), false],
      ['the example', example, false],
    ]) {
      assert.equal(pageWarnings.of(ascii(text), {coefficients: null}).includes('decimal-comma'), want, name);
    }
  });

  it('counts distinct t as the program does', () => {
    const run = (t) => ({coefficients: {x: [0, 0, 0, 0], y: [0, 0, 0, 0]}, stdout: new Uint8Array(0),
      samples: {x: [0, 1, 2, 3, 4, 5], y: [0, 1, 2, 3, 4, 5], t}});
    for (const [t, want] of [[[0, 0.2, 0.4, 0.6, 0.8, 1], false], [[0, 0, 0, 0.5, 0.75, 1], false],
      [[0, 0, 0.5, 0.5, 1, 1], true], [[0, -0, 0.5, 0.5, 1, 1], true],
      // Each NaN on its own: six distinct t for the program.
      [[NaN, NaN, NaN, NaN, 0, 1], false]]) {
      assert.equal(pageWarnings.of(ascii(example), run(t)).includes('distinct-t'), want, String(t));
    }
  });
});
