// The copies of a fit (copies.js), without a browser:
//   node test_copies.mjs
// Each copy is written out here by hand; the gnuplot copy is run by
// gnuplot, and the numpy copy by Python with a stand-in for numpy's
// Polynomial (coefficients ascending; a domain [lo, hi] mapped onto
// [-1, 1], as numpy maps it), against values worked by hand.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {describe, it} from 'node:test';
import {copyFormats, copyOf, formula, spelt} from './copies.js';

const y = [0.5, -1.5, 2, 0.25];
const yLines = {text: 'y(t) = 0.5 - 1.5*t + 2*t^2 + 0.25*t^3', numpy: 'y = np.polynomial.Polynomial([0.5, -1.5, 2, 0.25])',
  octave: 'y = @(t) polyval([0.25 2 -1.5 0.5], t);', gnuplot: 'y(t) = 0.5 + -1.5*t + 2.0*t**2 + 0.25*t**3',
  sheet: '=0.5+(-1.5)*A1+(2)*A1^2+(0.25)*A1^3'};
const lines = (...list) => list.join('\n') + '\n';
// The exact fit in powers of u = (t - 2000)/5, over t from 1995 to 2005.
const inU = {m: 2000, h: 5, lo: 1995, hi: 2005, x: {u: [1, 2, -3, 0.25]}, y: {u: [-0.5, 0, 1e-20, 3]}};

// The plain text's signs are the report's: its formula line writes c3
// with the number's own sign and each lower term "- |c|" unless c > 0, as
// the program's lines quoted with each case show.
const cases = [
  // x all 0 at the example's t: the program's x3 is -0, the rest 0;
  // its report: "-0.00 x^3 -  0.00 x^2 -  0.00 x^1 -  0.00 x^0".
  ['a zero and a -0 coefficient', {x: [0, 0, 0, -0], y}, null, {
    text: lines('x(t) = -0 - 0*t - 0*t^2 - 0*t^3', yLines.text),
    row: lines('0\t0\t0\t-0\t0.5\t-1.5\t2\t0.25'),
    numpy: lines('import numpy as np', 'x = np.polynomial.Polynomial([0, 0, 0, -0.0])', yLines.numpy),
    octave: lines('x = @(t) polyval([-0 0 0 0], t);', yLines.octave),
    gnuplot: lines('x(t) = 0.0 + 0.0*t + 0.0*t**2 + -0.0*t**3', yLines.gnuplot),
    sheet: lines('=0+(0)*A1+(0)*A1^2+(-0)*A1^3', yLines.sheet)}],
  // x all 0 at t = 0, 1, ..., 5: the program's x1 is -0, the rest 0; its
  // report: " 0.00 x^3 -  0.00 x^2 -  0.00 x^1 -  0.00 x^0".  The code
  // copies keep each double as it is.
  ['a -0 below the leading coefficient', {x: [0, -0, 0, 0], y}, null, {
    text: lines('x(t) = -0 - 0*t - 0*t^2 + 0*t^3', yLines.text),
    row: lines('0\t-0\t0\t0\t0.5\t-1.5\t2\t0.25'),
    numpy: lines('import numpy as np', 'x = np.polynomial.Polynomial([0, -0.0, 0, 0])', yLines.numpy),
    octave: lines('x = @(t) polyval([0 0 -0 0], t);', yLines.octave),
    gnuplot: lines('x(t) = 0.0 + -0.0*t + 0.0*t**2 + 0.0*t**3', yLines.gnuplot),
    sheet: lines('=0+(-0)*A1+(0)*A1^2+(0)*A1^3', yLines.sheet)}],
  // The report: " 1.00 x^3 -   inf x^2 +   inf x^1 -   nan x^0".
  ['values not finite', {x: [NaN, Infinity, -Infinity, 1], y}, null, {
    text: lines('x(t) = -nan + inf*t - inf*t^2 + 1*t^3', yLines.text),
    row: lines('nan\tinf\t-inf\t1\t0.5\t-1.5\t2\t0.25'),
    numpy: lines('import numpy as np', 'x = np.polynomial.Polynomial([np.nan, np.inf, -np.inf, 1])', yLines.numpy),
    octave: lines('x = @(t) polyval([1 -Inf Inf NaN], t);', yLines.octave),
    gnuplot: lines('x(t) = NaN + 1e999*t + -1e999*t**2 + 1.0*t**3', yLines.gnuplot),
    // A spreadsheet has no such numbers.
    sheet: null}],
  ['the exact fit in powers of u beside the program\'s', {x: [1, -2, 3, -4], y}, inU, {
    text: lines('x(t) = 1 - 2*t + 3*t^2 - 4*t^3', yLines.text),
    row: lines('1\t-2\t3\t-4\t0.5\t-1.5\t2\t0.25'),
    numpy: lines('import numpy as np', 'x = np.polynomial.Polynomial([1, -2, 3, -4])', yLines.numpy,
        'x_u = np.polynomial.Polynomial([1, 2, -3, 0.25], domain=[1995, 2005])',
        'y_u = np.polynomial.Polynomial([-0.5, 0, 1e-20, 3], domain=[1995, 2005])'),
    octave: lines('x = @(t) polyval([-4 3 -2 1], t);', yLines.octave,
        'x_u = @(t) polyval([0.25 -3 2 1], t, [], [2000 5]);', 'y_u = @(t) polyval([3 1e-20 0 -0.5], t, [], [2000 5]);'),
    gnuplot: lines('x(t) = 1.0 + -2.0*t + 3.0*t**2 + -4.0*t**3', yLines.gnuplot, 'u(t) = (t - 2000.0)/5.0',
        'x_u(t) = 1.0 + 2.0*u(t) + -3.0*u(t)**2 + 0.25*u(t)**3', 'y_u(t) = -0.5 + 0.0*u(t) + 1e-20*u(t)**2 + 3.0*u(t)**3'),
    sheet: lines('=1+(-2)*A1+(3)*A1^2+(-4)*A1^3', yLines.sheet,
        '=1+(2)*((A1-(2000))/(5))+(-3)*((A1-(2000))/(5))^2+(0.25)*((A1-(2000))/(5))^3',
        '=-0.5+(0)*((A1-(2000))/(5))+(1e-20)*((A1-(2000))/(5))^2+(3)*((A1-(2000))/(5))^3')}],
  ['x alone has an exact fit', {x: [1, -2, 3, -4], y}, {...inU, y: null}, {
    gnuplot: lines('x(t) = 1.0 + -2.0*t + 3.0*t**2 + -4.0*t**3', yLines.gnuplot, 'u(t) = (t - 2000.0)/5.0',
        'x_u(t) = 1.0 + 2.0*u(t) + -3.0*u(t)**2 + 0.25*u(t)**3')}],
];

describe('the copies', () => {
  it('are one table, one format a button', () => {
    assert.deepEqual(copyFormats, ['text', 'row', 'numpy', 'octave', 'gnuplot', 'sheet']);
  });

  it('write each format as its tool reads it, the plain text as the report spells it', () => {
    for (const [name, c, u, want] of cases) {
      for (const [format, text] of Object.entries(want)) assert.equal(copyOf(format, c, u), text, `${name}: ${format}`);
    }
  });

  it('spell a double as the report does where it has no shortest form', () => {
    for (const [v, want] of [[NaN, 'nan'], [Infinity, 'inf'], [-Infinity, '-inf'], [-0, '-0'], [0, '0'],
      [1e21, '1e+21'], [5e-324, '5e-324'], [-1.5, '-1.5']]) {
      assert.equal(spelt(v), want, String(v));
    }
    // The report: "  nan x^3 -  0.00 x^2 -  1.50 x^1 -  0.00 x^0".
    assert.equal(formula('y', [-0, -1.5, 0, NaN]), 'y(t) = -0 - 1.5*t - 0*t^2 + nan*t^3');
  });

  it('are code that gnuplot and Python take as they are, with the values worked by hand', () => {
    const byName = (name) => cases.find(([n]) => n === name);
    const [, c, u] = byName('the exact fit in powers of u beside the program\'s');
    // At t = 2001: x = 1 - 4002 + 12012003 - 32048024004 = -32036016002;
    // u = 0.2, x_u = 1 + 0.4 - 0.12 + 0.002 = 1.282.  In integers, gnuplot
    // would take u as 0, and x_u as 1.
    const gnuplot = (text, line) => execFileSync('gnuplot', [], {input: `set print "-"\n${text}${line}\n`,
      encoding: 'utf8'}).trim().split(/\s+/);
    assert.deepEqual(gnuplot(copyOf('gnuplot', c, u), 'print x(2001), x_u(2001), y_u(2000)').map(Number),
        [-32036016002, 1.282, -0.5]);
    const [, cn] = byName('values not finite');
    assert.deepEqual(gnuplot(copyOf('gnuplot', cn, {...u, x: {u: [-Infinity, 0, 0, 0]}}), 'print x(0), x_u(1)'),
        ['NaN', '-inf.0']);
    const numpy = [
      'import sys, types',
      'np = types.ModuleType("numpy")',
      'np.nan, np.inf = float("nan"), float("inf")',
      'class Polynomial:',
      '    def __init__(self, coef, domain=None):',
      '        self.coef, self.domain = coef, domain',
      '    def __call__(self, t):',
      '        if self.domain:',
      '            lo, hi = self.domain',
      '            t = (2 * t - (lo + hi)) / (hi - lo)',
      '        return sum(c * t ** k for k, c in enumerate(self.coef))',
      'np.polynomial = types.SimpleNamespace(Polynomial=Polynomial)',
      'sys.modules["numpy"] = np',
      'exec(sys.stdin.read())',
      'print(x(2001), x_u(2001), y_u(2000))',
    ].join('\n');
    const run = (text) => execFileSync('python3', ['-c', numpy], {input: text, encoding: 'utf8'}).trim();
    const [xAt, xu, yu] = run(copyOf('numpy', c, u)).split(' ').map(Number);
    assert.deepEqual([xAt, Math.abs(xu - 1.282) < 1e-12, yu], [-32036016002, true, -0.5]);
    assert.match(run(copyOf('numpy', cn, {...u, y: {u: [Infinity, 0, 0, 0]}})), /^nan \S+ inf$/);
  });
});
