// How the page shows a file's start in its text area (input.js), without a
// browser:
//   node test_input.mjs
// The bytes are made here: UTF-8 and UTF-16 by node's Buffer, Shift_JIS
// written out by hand (デ 83 66, ー 81 5B, タ 83 5E).
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';
import {forDisplay} from './input.js';

const bytes = (...parts) => new Uint8Array(Buffer.concat(parts.map((p) => Buffer.from(p))));
const le = (text) => Buffer.from(text, 'utf16le');
const be = (text) => Buffer.from(text, 'utf16le').swap16();
const text = 'データ\n0 1.1 2.3\n';
const sjis = [0x83, 0x66, 0x81, 0x5b, 0x83, 0x5e];

describe('a file\'s start in the text area', () => {
  it('is decoded in the encoding its bytes show, a mark left out', () => {
    // The bytes, whether they are the whole file, and the text shown.
    const cases = [
      ['UTF-16 little-endian with its mark', bytes([0xff, 0xfe], le(text)), true, text],
      ['UTF-16 big-endian with its mark', bytes([0xfe, 0xff], be(text)), true, text],
      ['UTF-16 little-endian without a mark', bytes(le(text)), true, text],
      ['UTF-16 big-endian without a mark', bytes(be(text)), true, text],
      ['UTF-8', bytes(Buffer.from(text, 'utf8')), true, text],
      ['Shift_JIS', bytes(sjis, Buffer.from('\n0 1.1 2.3\n')), true, 'データ\n0 1.1 2.3\n'],
      // Half a mark is no mark: 0xFE or 0xFF alone is no character in
      // UTF-8 or in Shift_JIS.
      ['0xFF first, then a digit', bytes([0xff], Buffer.from('1 2\n')), true, '\ufffd1 2\n'],
      ['0xFE second, after a digit', bytes(Buffer.from('1'), [0xfe], Buffer.from(' 2\n')), true, '1\ufffd 2\n'],
      ['0xFE first, then a digit', bytes([0xfe], Buffer.from('1 2\n')), true, '\ufffd1 2\n'],
      ['0xFF second, after a digit', bytes(Buffer.from('1'), [0xff], Buffer.from(' 2\n')), true, '1\ufffd 2\n'],
      // A start cut from a longer file inside a character: the character's
      // first bytes wait for the rest, in the start's own encoding; in a
      // whole file they are a broken character.
      ['UTF-8 cut inside a character', bytes(Buffer.from('1 2\n'), [0xe3, 0x81]), false, '1 2\n'],
      ['Shift_JIS cut inside a character', bytes(sjis, [0x83]), false, 'データ'],
      ['Shift_JIS ending inside a character', bytes(sjis, [0x83]), true, 'データ\ufffd'],
    ];
    for (const [name, input, whole, want] of cases) {
      assert.equal(forDisplay(input, whole), want, name);
    }
  });
});
