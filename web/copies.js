// The fit as the copy buttons give it.  Contract:
//   spelt(v)          a double as the copies write it: the shortest form
//                     that reads back as v, or as the report writes what
//                     has none (nan, inf, -inf, -0).
//   formula(name, c)  name(t) = c0 + c1 t + c2 t^2 + c3 t^3, every
//                     coefficient spelt, a negative one (-0 too) after the
//                     first as "- |c|".
//   formats[name](cx, cy)  the two cubics as code for another program:
//                     numpy, octave, gnuplot, sheet; each has its button
//                     #copy-NAME.

export function spelt(v) {
  if (Number.isNaN(v)) return 'nan';
  if (!Number.isFinite(v)) return v < 0 ? '-inf' : 'inf';
  return Object.is(v, -0) ? '-0' : String(v);
}

export function formula(name, c) {
  let text = `${name}(t) = ${spelt(c[0])}`;
  ['t', 't^2', 't^3'].forEach((power, k) => {
    const v = c[k + 1];
    const negative = v < 0 || Object.is(v, -0);
    text += ` ${negative ? '-' : '+'} ${spelt(negative ? -v : v)}*${power}`;
  });
  return text;
}

export const formats = {
  // numpy's Polynomial takes the coefficients in ascending order.
  numpy: (cx, cy) => ['import numpy as np',
    `x = np.polynomial.Polynomial([${Array.from(cx, spelt).join(', ')}])`,
    `y = np.polynomial.Polynomial([${Array.from(cy, spelt).join(', ')}])`].join('\n'),
  // Octave's polyval takes them in descending order.
  octave: (cx, cy) => [`x = @(t) polyval([${[...cx].reverse().map(spelt).join(' ')}], t);`,
    `y = @(t) polyval([${[...cy].reverse().map(spelt).join(' ')}], t);`].join('\n'),
  gnuplot: (cx, cy) => ['x', 'y'].map((name, k) => {
    const c = k === 0 ? cx : cy;
    return `${name}(t) = ${spelt(c[0])} + ${spelt(c[1])}*t + ${spelt(c[2])}*t**2 + ${spelt(c[3])}*t**3`;
  }).join('\n'),
  sheet: (cx, cy) => [cx, cy].map((c) =>
    `=${spelt(c[0])}+(${spelt(c[1])})*A1+(${spelt(c[2])})*A1^2+(${spelt(c[3])})*A1^3`).join('\n'),
};
