// The fit as each copy button gives it: one table of formats, one a
// button.  Contract:
//   copyFormats              the formats' names, in the buttons' order:
//                            each has its button #copy-NAME.
//   copyOf(name, c, inU)     the text that format copies, lines ending in
//                            "\n": c is the program's coefficients {x, y}
//                            (element k of t^k), inU exact.js's exact fit
//                            in powers of u = (t - m)/h ({m, h, lo, hi,
//                            x, y}, a coordinate null where it has none;
//                            or null), which the code formats give beside
//                            the program's cubics.  null where the tool has
//                            no spelling for a number of the copy.
//   spelt(v)                 a double as the plain text writes it: the
//                            shortest form that reads back as v, or as the
//                            report writes what has none (nan, inf, -inf,
//                            -0).
//   formula(name, c)         the page's formula line of one cubic: c0 + c1 t
//                            + c2 t^2 + c3 t^3, each term's sign the one
//                            the report's formula line gives it: c3 its
//                            own (-0 "- 0", a NaN none: "+ nan"); c0, c1
//                            and c2 "+ |c|" only where c > 0, else "- |c|"
//                            (zero of either sign and NaN too), so c0
//                            leads as "-|c0|" unless c0 > 0.
'use strict';

function spelt(v) {
  if (Number.isNaN(v)) return 'nan';
  if (!Number.isFinite(v)) return v < 0 ? '-inf' : 'inf';
  return Object.is(v, -0) ? '-0' : String(v);
}

function formula(name, c) {
  const positive = (v, k) => (k === 3 ? !(v < 0 || Object.is(v, -0)) : v > 0);
  let text = `${name}(t) = ${positive(c[0], 0) ? '' : '-'}${spelt(Math.abs(c[0]))}`;
  ['t', 't^2', 't^3'].forEach((power, k) => {
    const v = c[k + 1];
    text += ` ${positive(v, k + 1) ? '+' : '-'} ${spelt(Math.abs(v))}*${power}`;
  });
  return text;
}

// A tool's spelling of a double: its names for the three non-finite
// values (null: it has none) and for -0, the shortest form otherwise.
const spelling = (nan, inf, negativeZero, finite = String) => (v) => {
  if (Number.isNaN(v)) return nan;
  if (!Number.isFinite(v)) return inf === null ? null : `${v < 0 ? '-' : ''}${inf}`;
  return Object.is(v, -0) ? negativeZero : finite(v);
};

// Each format: how its tool spells a number, and its lines from the
// program's cubics c and the exact ones in powers of u (each {name, d},
// d its coefficients), every number through n.
const formats = {
  text: {number: spelt, lines: (c) => [formula('x', c.x), formula('y', c.y)]},
  row: {number: spelt, lines: (c, u, n) => [[...c.x, ...c.y].map(n).join('\t')]},
  // numpy's Polynomial takes the coefficients in ascending order; over
  // domain [lo, hi] it is a cubic of u, which that interval maps to [-1, 1].
  numpy: {
    number: spelling('np.nan', 'np.inf', '-0.0'),
    lines: (c, u, n, inU) => ['import numpy as np',
      ...['x', 'y'].map((name) => `${name} = np.polynomial.Polynomial([${Array.from(c[name], n).join(', ')}])`),
      ...u.map(({name, d}) => `${name}_u = np.polynomial.Polynomial([${Array.from(d, n).join(', ')}], ` +
          `domain=[${n(inU.lo)}, ${n(inU.hi)}])`)],
  },
  // Octave's polyval takes them in descending order, and with [m h] as
  // its fourth argument evaluates at (t - m)/h.
  octave: {
    number: spelling('NaN', 'Inf', '-0'),
    lines: (c, u, n, inU) => [
      ...['x', 'y'].map((name) => `${name} = @(t) polyval([${[...c[name]].reverse().map(n).join(' ')}], t);`),
      ...u.map(({name, d}) => `${name}_u = @(t) polyval([${[...d].reverse().map(n).join(' ')}], t, [], ` +
          `[${n(inU.m)} ${n(inU.h)}]);`)],
  },
  // gnuplot divides integers as integers and has no name for infinity,
  // but reads 1e999 as it: every number is written as a real one.
  gnuplot: {
    number: spelling('NaN', '1e999', '-0.0', (v) => (/^-?\d+$/.test(String(v)) ? `${v}.0` : String(v))),
    lines: (c, u, n, inU) => [
      ...['x', 'y'].map((name) => `${name}(t) = ${n(c[name][0])} + ${n(c[name][1])}*t + ${n(c[name][2])}*t**2 + ` +
          `${n(c[name][3])}*t**3`),
      ...(u.length > 0 ? [`u(t) = (t - ${n(inU.m)})/${n(inU.h)}`] : []),
      ...u.map(({name, d}) => `${name}_u(t) = ${n(d[0])} + ${n(d[1])}*u(t) + ${n(d[2])}*u(t)**2 + ` +
          `${n(d[3])}*u(t)**3`)],
  },
  // A spreadsheet has no number that is not finite.
  sheet: {
    number: spelling(null, null, '-0'),
    lines: (c, u, n, inU) => {
      const cubic = (d, w) => `=${n(d[0])}+(${n(d[1])})*${w}+(${n(d[2])})*${w}^2+(${n(d[3])})*${w}^3`;
      return [cubic(c.x, 'A1'), cubic(c.y, 'A1'),
        ...u.map(({d}) => cubic(d, `((A1-(${n(inU.m)}))/(${n(inU.h)}))`))];
    },
  },
};

const copyFormats = Object.keys(formats);

function copyOf(name, c, inU) {
  const format = formats[name];
  let missing = false;
  const n = (v) => {
    const s = format.number(v);
    if (s === null) missing = true;
    return s;
  };
  const u = inU ? ['x', 'y'].filter((k) => inU[k]).map((k) => ({name: k, d: inU[k].u})) : [];
  const text = format.lines(c, u, n, inU).join('\n') + '\n';
  return missing ? null : text;
}

export {copyFormats, copyOf, spelt, formula};
