// The exact least-squares cubic of the samples the program read, in
// rational arithmetic on their doubles (BigInt): the reference beside the
// program's own coefficients.  Contract:
//   exactFit(t, v)       t, v: six doubles each.  The rational coefficients
//                        {num, den} (BigInt, den > 0) of the cubic that
//                        minimises the sum of squares exactly, element k of
//                        t^k; null when fewer than four of the t differ or
//                        a value is not finite (no unique fit).
//   distinctCount(t)     how many different values t holds, as the program
//                        counts them: -0 and 0 are one, each NaN is one.
//   exactOf(samples, c)  the exact fits of the samples {x, y, t} beside the
//                        program's coefficients c ({x, y}, element k of
//                        t^k, or null: no fit): {fits, exact, digits, inU},
//                        all null where c is null or neither coordinate has
//                        a unique fit.  fits, exact and digits are {x, y},
//                        each null where that coordinate has none: the
//                        rationals, the doubles nearest them, and the
//                        rightDigits of c against them.  inU is {m, h, x,
//                        y, lo, hi}: m the middle of the samples' t and h
//                        half their span (doubles), lo and hi their least
//                        and greatest, and for each coordinate (null as
//                        above) {u, rssT, rssU, copyU}: u the doubles nearest
//                        the exact coefficients in powers of u = (t - m)/h,
//                        rssT and rssU the residual sums of squares of
//                        exact and of u (worked exactly, the doubles
//                        nearest), copyU true where the powers-of-t form
//                        fits the samples worse than the rounding of the
//                        values allows and worse than the u form: the form
//                        to copy is then u's.
//   alongU(d, n)         the cubic of the doubles d (element k of u^k) at
//                        u = -1 + 2 j / n, j = 0 ... n, in double
//                        arithmetic: with |u| <= 1, good to a few units in
//                        the last place of its largest term.
//   nearestDouble(q)     the double nearest the rational q, ties to even.
//   rightDigits(c, q)    -log10 |c - q| / |q| for the double c: Infinity
//                        where c is q, 0 where q is 0 and c is not, and 0
//                        where c is not finite.
//   fitQuality(c, t, v)  for the cubic of the doubles c (element k of t^k)
//                        at the samples (t, v): {residuals, rss, rms, r2},
//                        residuals the rationals v[i] - c(t[i]), and the
//                        doubles nearest the residual sum of squares, the
//                        root mean square residual and R^2 = 1 - rss / tss
//                        (NaN where the samples do not vary); null where a
//                        value is not finite.
//   hypotenuse(a, b)     sqrt(a^2 + b^2) of two rationals, within a unit in
//                        the last place: the same double in every engine.
'use strict';

// v = m 2^e exactly, m a BigInt; zero has no exponent (e = Infinity).
// One buffer serves every call: the page calls it thousands of times a run.
const view = new DataView(new ArrayBuffer(8));
function dyadic(v) {
  view.setFloat64(0, v);
  const bits = view.getBigUint64(0);
  let exponent = Number((bits >> 52n) & 0x7ffn);
  let mantissa = bits & ((1n << 52n) - 1n);
  if (exponent === 0) exponent = 1;
  else mantissa |= 1n << 52n;
  if (mantissa === 0n) return {m: 0n, e: Infinity};
  return {m: bits >> 63n ? -mantissa : mantissa, e: exponent - 1075};
}

// The values as integers times one power of two: v[i] = n[i] 2^e.
function onScale(values) {
  const parts = Array.from(values, dyadic);
  const e = Math.min(...parts.map((p) => p.e));
  const scale = Number.isFinite(e) ? e : 0;
  return {n: parts.map((p) => (p.m === 0n ? 0n : p.m << BigInt(p.e - scale))), e: scale};
}

function distinctCount(t) {
  const values = Array.from(t);
  // === as the program's ==: NaN equals nothing, -0 equals 0.
  return values.filter((v, i) => !values.slice(0, i).some((w) => w === v)).length;
}

const times2 = (q, p) => (p >= 0 ? {num: q.num << BigInt(p), den: q.den} : {num: q.num, den: q.den << BigInt(-p)});

function exactFit(t, v) {
  if (![...t, ...v].every(Number.isFinite) || distinctCount(t) < 4) return null;
  // With t = tau 2^E and v = V 2^F, the fit in tau of V has integer normal
  // equations, and c_k = gamma_k 2^(F - E k).
  const {n: tau, e: E} = onScale(t);
  const {n: V, e: F} = onScale(v);
  // The normal matrix is S[r + s], S[k] the sum of tau^k; the right side
  // sums V tau^r.
  const S = Array(7).fill(0n);
  const right = Array(4).fill(0n);
  tau.forEach((x, i) => {
    let p = 1n;
    for (let k = 0; k <= 6; ++k, p *= x) {
      S[k] += p;
      if (k <= 3) right[k] += p * V[i];
    }
  });
  // Fraction-free (Bareiss) elimination of [S | right]: every division is
  // exact, each pivot a leading principal minor of the normal matrix, which
  // four distinct t make positive definite, so no row is exchanged and the
  // last pivot is its determinant.
  const a = [0, 1, 2, 3].map((r) => [S[r], S[r + 1], S[r + 2], S[r + 3], right[r]]);
  let previous = 1n;
  for (let k = 0; k < 3; ++k) {
    for (let i = k + 1; i < 4; ++i) {
      for (let j = k + 1; j <= 4; ++j) a[i][j] = (a[i][j] * a[k][k] - a[i][k] * a[k][j]) / previous;
    }
    previous = a[k][k];
  }
  const det = a[3][3];
  // Back substitution for det gamma_k, Cramer's numerators, integers: so
  // each division is exact too.
  const num = [];
  for (let k = 3; k >= 0; --k) {
    let sum = det * a[k][4];
    for (let j = k + 1; j <= 3; ++j) sum -= a[k][j] * num[j];
    num[k] = sum / a[k][k];
  }
  return num.map((n, k) => times2({num: n, den: det}, F - E * k));
}

// Bits of a positive BigInt, from its hexadecimal digits: a quarter of the
// string that binary would take.
function bitLength(x) {
  const hex = x.toString(16);
  return 4 * (hex.length - 1) + Math.floor(Math.log2(parseInt(hex[0], 16))) + 1;
}

// v 2^p, in steps that neither overflow nor underflow on the way.
function scaleBy2(v, p) {
  let out = v;
  let left = p;
  for (; left > 1000; left -= 1000) out *= 2 ** 1000;
  for (; left < -1000; left += 1000) out *= 2 ** -1000;
  return out * 2 ** left;
}

function nearestDouble(q) {
  let {num, den} = q;
  if (den < 0n) [num, den] = [-num, -den];
  if (num === 0n) return 0;
  const negative = num < 0n;
  const a = negative ? -num : num;
  // q = a / den = quotient 2^-k, the quotient of 53 bits, or fewer where
  // the double is subnormal.
  const quotient = (k) => (k >= 0 ? [(a << BigInt(k)), den] : [a, den << BigInt(-k)]);
  let k = 53 - (bitLength(a) - bitLength(den));
  let [n, d] = quotient(k);
  while (n / d >= 1n << 53n) [n, d] = quotient(--k);
  while (n / d < 1n << 52n) [n, d] = quotient(++k);
  if (52 - k < -1022) [n, d] = quotient(k = 1074);
  let whole = n / d;
  const twice = 2n * (n - whole * d);
  if (twice > d || (twice === d && (whole & 1n) === 1n)) whole += 1n;
  const value = scaleBy2(Number(whole), -k);
  return negative ? -value : value;
}

const rational = (v) => {
  const {m, e} = dyadic(v);
  return m === 0n ? {num: 0n, den: 1n} : times2({num: m, den: 1n}, e);
};

function rightDigits(c, q) {
  if (!Number.isFinite(c)) return 0;
  if (q.num === 0n) return c === 0 ? Infinity : 0;
  const asRational = rational(c);
  const diff = asRational.num * q.den - q.num * asRational.den;
  if (diff === 0n) return Infinity;
  const abs = (x) => (x < 0n ? -x : x);
  // |c - q| / |q| = |diff| / (den(c) den(q)) / (|num(q)| / den(q)).
  return 0 - Math.log10(nearestDouble({num: abs(diff), den: asRational.den * abs(q.num)}));
}

const add = (a, b) => ({num: a.num * b.den + b.num * a.den, den: a.den * b.den});
const times = (a, b) => ({num: a.num * b.num, den: a.den * b.den});
const minus = (a) => ({num: -a.num, den: a.den});

const less = (a, b) => a.num * b.den < b.num * a.den;
const power = (x, k) => x ** BigInt(k);
const binomial = [[1n], [1n, 1n], [1n, 2n, 1n], [1n, 3n, 3n, 1n]];

// The coefficients of the cubic `fit` (rationals, element k of t^k) in
// powers of u = (t - m)/h.  In integers: the fit's denominators are one
// determinant times powers of two, so the largest is a multiple of each;
// over it, fit = N_k / D, and with m = M 2^e, h = H 2^e,
// t^k = (M + H u)^k 2^(e k).
function inPowersOfU(fit, m, h) {
  const den = fit.reduce((d, q) => (q.den > d ? q.den : d), 1n);
  const {n: [M, H], e} = onScale([m, h]);
  // 2^(e k) over the common 2^(3 min(e, 0)), an integer for every k.
  const low = 3 * Math.min(e, 0);
  const a = fit.map((q, k) => (q.num * (den / q.den)) << BigInt(e * k - low));
  return [0, 1, 2, 3].map((j) => {
    let sum = 0n;
    for (let k = j; k <= 3; ++k) sum += a[k] * binomial[k][j] * power(M, k - j);
    return times2({num: sum * power(H, j), den: den}, low);
  });
}

// The residuals, exactly, of the cubic of the doubles c (element k of
// x^k) at x[i] = p[i] 2^e / q against the doubles v, in integers:
// v[i] - c(x[i]) = R[i] 2^z / q^3, returned as {R, z, q}.
function residualsOf(c, p, e, q, v) {
  const {n: C, e: f} = onScale(c);
  const {n: V, e: g} = onScale(v);
  const low = 3 * Math.min(e, 0);
  const z = Math.min(g, f + low);
  const R = p.map((pi, i) => {
    let sum = 0n;
    for (let k = 0; k <= 3; ++k) sum += (C[k] * power(pi, k) * power(q, 3 - k)) << BigInt(e * k - low);
    return ((V[i] * power(q, 3)) << BigInt(g - z)) - (sum << BigInt(f + low - z));
  });
  return {R, z, q};
}

// The sum of the squares of residualsOf's residuals, exactly.
const sumOfSquares = ({R, z, q}) => times2({num: R.reduce((s, r) => s + r * r, 0n), den: power(q, 6)}, 2 * z);

// A double's own rounding, relative: half a unit in the last place.
const halfUnit = {num: 1n, den: 1n << 53n};

function exactOf(samples, c) {
  const fits = c && {x: exactFit(samples.t, samples.x), y: exactFit(samples.t, samples.y)};
  if (!fits || (!fits.x && !fits.y)) return {fits: null, exact: null, digits: null, inU: null};
  const each = (f) => ({x: fits.x && f(fits.x, 'x'), y: fits.y && f(fits.y, 'y')});
  const exact = each((q) => Float64Array.from(q, nearestDouble));
  const lo = Math.min(...samples.t);
  const hi = Math.max(...samples.t);
  // Halved before they are combined, so that neither overflows.
  const m = lo / 2 + hi / 2;
  const h = hi / 2 - lo / 2;
  const onT = onScale(samples.t);
  // u = (t - m)/h = (T - M)/H, on one scale for t, m and h.
  const {n: [M, H, ...T]} = onScale([m, h, ...samples.t]);
  const forms = each((q, name) => {
    const v = samples[name];
    const u = Float64Array.from(inPowersOfU(q, m, h), nearestDouble);
    const rssT = sumOfSquares(residualsOf(exact[name], onT.n, onT.e, 1n, v));
    const rssU = sumOfSquares(residualsOf(u, T.map((ti) => ti - M), 0, H, v));
    // What the values' own rounding alone gives: each residual half a
    // unit in the last place of the largest value.
    const largest = rational(Math.max(...Array.from(v, Math.abs)));
    const noise = times({num: BigInt(v.length), den: 1n}, times(times(largest, halfUnit), times(largest, halfUnit)));
    const copyU = less(add(times({num: 2n, den: 1n}, rssU), noise), rssT);
    return {u, rssT: nearestDouble(rssT), rssU: nearestDouble(rssU), copyU};
  });
  return {
    fits,
    exact,
    digits: each((q, name) => Float64Array.from(q, (qk, k) => rightDigits(c[name][k], qk))),
    inU: {m, h, lo, hi, ...forms},
  };
}

function alongU(d, n) {
  const points = [];
  for (let j = 0; j <= n; ++j) {
    const u = -1 + 2 * j / n;
    points.push(((d[3] * u + d[2]) * u + d[1]) * u + d[0]);
  }
  return points;
}

function fitQuality(c, t, v) {
  if (![...c, ...t, ...v].every(Number.isFinite)) return null;
  const onT = onScale(t);
  const fitted = residualsOf(c, onT.n, onT.e, 1n, v);
  const rss = sumOfSquares(fitted);
  // The total sum of squares about the mean, with v[i] = V[i] 2^g:
  // sum (n V[i] - sum V)^2 4^g / n^2.
  const {n: V, e: g} = onScale(v);
  const n = BigInt(V.length);
  const total = V.reduce((s, x) => s + x, 0n);
  const tss = times2({num: V.reduce((s, x) => s + (n * x - total) ** 2n, 0n), den: n * n}, 2 * g);
  return {
    residuals: fitted.R.map((r) => times2({num: r, den: 1n}, fitted.z)),
    rss: nearestDouble(rss),
    rms: Math.sqrt(nearestDouble({num: rss.num, den: rss.den * n})),
    r2: tss.num === 0n ? NaN : nearestDouble(add({num: 1n, den: 1n}, minus({num: rss.num * tss.den, den: rss.den * tss.num}))),
  };
}

function hypotenuse(a, b) {
  return Math.sqrt(nearestDouble(add(times(a, a), times(b, b))));
}

export {exactFit, distinctCount, exactOf, alongU, nearestDouble, rightDigits, fitQuality, hypotenuse};
