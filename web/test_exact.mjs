// The exact fit and the fit's quality (exact.js), without a browser:
//   node test_exact.mjs
// Every expected value was worked in rational arithmetic by Python's
// fractions on the doubles the samples read as (normal equations solved by
// plain elimination, residuals summed exactly), then rounded to the nearest
// double by float(Fraction), which rounds correctly, subnormals included.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';
import {alongU, distinctCount, exactFit, exactOf, fitQuality, nearestDouble, rightDigits} from './exact.js';

const exampleT = [0, 0.2, 0.4, 0.6, 0.8, 1];
const exampleX = [0, 1.1, 2.3, 3.2, 4.1, 5];
const exampleY = [0, 1.6, 2.1, 1.9, 2.3, 3.4];
const years = [2000, 2001, 2002, 2003, 2004, 2005];
const farT = years.map((_, i) => 1e15 + 2 * i);

describe('the exact fit', () => {
  it('gives the doubles nearest the exact coefficients', () => {
    const cases = [
      ['the example\'s x', exampleT, exampleX,
        [-0.018253968253968272, 6.221560846560847, -1.6765873015873043, 0.4629629629629649]],
      // Subnormal values: their doubles have fewer bits, and so does the fit.
      ['subnormal samples, x = 10^-310 (1 + t)', exampleT,
        [1e-310, 1.2e-310, 1.4e-310, 1.6e-310, 1.8e-310, 2e-310], [1e-310, 9.999999999998e-311, 5e-323, -3.5e-323]],
      // Four distinct t, the fewest that determine a cubic: it passes
      // through the means of the x at the repeated t.
      ['four distinct t', [0, 0, 0.5, 0.75, 1, 1], exampleX,
        [0.55, 4.733333333333329, -4.199999999999987, 3.4666666666666583]],
      // The values sum to 0, and so does the right side's first entry.
      ['x = -1 1 -1 1 -1 1', exampleT, [-1, 1, -1, 1, -1, 1],
        [-0.873015873015873, 11.005291005291006, -27.777777777777782, 18.518518518518523]],
      // t = 0, 1, ..., 5 times the least subnormal: the normal equations in
      // small integers, where each step of the elimination must divide by
      // the pivot before it, and nothing else; the slope and the higher
      // coefficients, of the order of 2^1074 and its powers, pass the
      // largest double.
      ['t at the least subnormals', [0, 1, 2, 3, 4, 5].map((k) => k * 5e-324), exampleX,
        [-0.01825396825396826, Infinity, -Infinity, Infinity]],
      // The values there too: the back substitution's integers are small
      // as well, and each quotient is exact only over the determinant:
      // 169/63 2^-1074 and -55/378 (Python's fractions), then past the
      // largest double.
      ['t and x at the least subnormals', [0, 1, 2, 3, 4, 5].map((k) => k * 5e-324),
        [3, 1, 4, 1, 5, 9].map((k) => k * 5e-324), [1.5e-323, -0.1455026455026455, -Infinity, Infinity]],
    ];
    for (const [name, t, v, want] of cases) {
      assert.deepEqual(exactFit(t, v).map(nearestDouble), want, name);
    }
  });

  it('rounds a rational to the nearest double, ties to even, subnormals once', () => {
    const p2 = (k) => 1n << BigInt(k);
    for (const [name, q, want] of [
      ['a tie below an even double', {num: p2(53) + 1n, den: p2(53)}, 1],
      ['a tie above an odd double', {num: p2(53) + 3n, den: p2(53)}, 1 + 2 ** -51],
      // Past 2^53 the unit is 2: 2^53 + 3 lies halfway between 2^53 + 2
      // (odd mantissa) and 2^53 + 4, and its last bit must count.
      ['a tie above an odd double past 2^53', {num: p2(53) + 3n, den: 1n}, 2 ** 53 + 4],
      ['past a tie', {num: p2(60) + p2(7) + 1n, den: p2(60)}, 1 + 2 ** -52],
      // Half the least subnormal and a little more: rounded to 53 bits first
      // it would be a tie, and go to 0.
      ['just above half the least subnormal', {num: p2(60) + 1n, den: p2(1074 + 61)}, 5e-324],
      ['a negative denominator', {num: 1n, den: -4n}, -0.25],
    ]) {
      assert.equal(nearestDouble(q), want, name);
    }
  });

  it('counts the right digits of a double against a rational', () => {
    // -log10 |c - q| / |q|, a tenth's from Python's fractions.  The least
    // subnormal against 1 / (2^1074 -+ 1), of either sign: the two differ
    // by 1 in their common denominator's numerator, a relative 2^-1074,
    // 1074 log10 2 digits.
    const p2 = (k) => 1n << BigInt(k);
    for (const [name, c, q, want] of [
      ['equal', 0.5, {num: 1n, den: 2n}, Infinity],
      ['0 against 0', 0, {num: 0n, den: 1n}, Infinity],
      ['a double against 0', 1e-300, {num: 0n, den: 1n}, 0],
      ['0 against a rational', 0, {num: 1n, den: 3n}, 0],
      ['not a number', NaN, {num: 1n, den: 3n}, 0],
      ['infinite', -Infinity, {num: 1n, den: 3n}, 0],
      ['a tenth', 0.1, {num: 1n, den: 10n}, 16.255619765854984],
      ['the least subnormal, a little above', 5e-324, {num: 1n, den: p2(1074) + 1n}, 323.3062153431158],
      ['the least subnormal, a little below', 5e-324, {num: 1n, den: p2(1074) - 1n}, 323.3062153431158],
      ['its negative, a little above', -5e-324, {num: -1n, den: p2(1074) + 1n}, 323.3062153431158],
    ]) {
      assert.equal(rightDigits(c, q), want, name);
    }
  });

  it('gives none where no cubic is determined or a value is not finite', () => {
    for (const [name, t, v] of [
      ['three distinct t', [0, 0, 0.5, 0.5, 1, 1], exampleX],
      ['0 and -0 are one t', [0, -0, 0.5, 0.5, 1, 1], exampleX],
      ['an infinite value', exampleT, [Infinity, 1, 2, 3, 4, 5]],
      ['a t not a number', [NaN, 0.2, 0.4, 0.6, 0.8, 1], exampleX],
    ]) {
      assert.equal(exactFit(t, v), null, name);
    }
  });

  it('counts distinct t as the program does', () => {
    for (const [t, want] of [[exampleT, 6], [[0, -0, 1, 2, 3, 4], 5], [[0, 0, 0.5, 0.5, 1, 1], 3],
      // Each NaN equals nothing, itself included.
      [[NaN, NaN, NaN, NaN, 0, 1], 6], [[1, 1, 1, 1, 1, 1], 1]]) {
      assert.equal(distinctCount(t), want, String(t));
    }
  });
});

describe('the fit\'s quality', () => {
  it('gives the residual sum of squares, its root mean square and R^2 exactly', () => {
    // The program's coefficients for the bundled example (its doubles, as
    // the page test's shape file holds them).
    const cases = [
      ['x', [-0.018253968253949333, 6.221560846560513, -1.6765873015864492, 0.4629629629624154], exampleX,
        0.009682539682539659, 0.0401715896344246, 0.9994457090154065],
      ['y', [0.0023809523809870115, 12.176587301586645, -23.69047619047449, 14.930555555554456], exampleY,
        0.0207142857142857, 0.058756965139300295, 0.9966309104286876],
    ];
    for (const [name, c, v, rss, rms, r2] of cases) {
      const q = fitQuality(c, exampleT, v);
      assert.deepEqual([q.rss, q.rms, q.r2], [rss, rms, r2], name);
    }
    assert.ok(Number.isNaN(fitQuality([2, 0, 0, 0], exampleT, [2, 2, 2, 2, 2, 2]).r2), 'values that do not vary');
    assert.equal(fitQuality([NaN, 0, 0, 0], exampleT, exampleX), null, 'a coefficient not a number');
  });
});

describe('the exact fit in powers of u', () => {
  const none = {x: [0, 0, 0, 0], y: [0, 0, 0, 0]};
  it('gives m, h, the coefficients and both forms\' residuals, and which form to copy', () => {
    const cases = [
      // Years: the powers of t, rounded, lose a little, not enough to matter.
      ['years', years, 2002.5, 2.5,
        [2.7312499999999997, 2.4460978835978833, -0.24553571428571425, 0.057870370370370613],
        0.00968253968253978, 0.009682539682539659, false,
        [2.034375, -0.15798611111111147, -0.3236607142857143, 1.8663194444444446],
        0.020714285714301905, 0.02071428571428572, false],
      // t near 10^6 and t crowded within 10^-9: the powers of t, rounded,
      // miss the samples by far.
      ['t near 10^6', [1000000, 1000000.2, 1000000.4, 1000000.6, 1000000.8, 1000001], 1000000.5, 0.5,
        [2.7312500000137723, 2.446097883245864, -0.24553571429889265, 0.05787037070558081],
        327784.31410816073, 0.00968253964063914, true,
        [2.034375000007406, -0.1579861114497103, -0.32366071428005316, 1.8663194447791425],
        2226806.5959903984, 0.02071428568959476, true],
      ['t crowded', [0.5, 0.5000000002, 0.5000000004, 0.5000000006, 0.5000000008, 0.500000001],
        0.5000000005, 4.999999858590343e-10,
        [2.731250062468424, 2.4460980242419446, -0.24553544925202325, 0.057870181464718964],
        3.9844967295902627e+21, 0.009682526806677541, true,
        [2.034374977049335, -0.1579860176913227, -0.32366009658060346, 1.8663192805457345],
        1.8133887330889017e+24, 0.020714293324523958, true],
      // t = 0, 2^53, ..., 5 2^53: t, m and h are integers of many bits, on
      // a scale of 2^2; a power of two apart from the years' u, which are
      // the same, and so are both forms.
      ['t at multiples of 2^53', years.map((_, k) => k * 2 ** 53), 2.5 * 2 ** 53, 2.5 * 2 ** 53,
        [2.7312499999999997, 2.4460978835978833, -0.24553571428571425, 0.057870370370370613],
        0.009682539682539659, 0.009682539682539659, false,
        [2.034375, -0.15798611111111147, -0.3236607142857143, 1.8663194444444446],
        0.02071428571428572, 0.02071428571428572, false],
      // t near 10^15: the powers of t keep nothing.
      ['t near 10^15', farT, 1000000000000005, 5,
        [2.7312499999999997, 2.4460978835978833, -0.24553571428571425, 0.057870370370370613],
        2.5449122054527207e+52, 0.009682539682539659, true,
        [2.034375, -0.15798611111111147, -0.3236607142857143, 1.8663194444444446],
        9.085744190997468e+55, 0.02071428571428572, true],
    ];
    for (const [name, t, m, h, ux, rssTx, rssUx, copyUx, uy, rssTy, rssUy, copyUy] of cases) {
      const {inU} = exactOf({x: exampleX, y: exampleY, t}, none);
      assert.deepEqual([inU.m, inU.h, inU.lo, inU.hi], [m, h, t[0], t[5]], name);
      assert.deepEqual({...inU.x, u: Array.from(inU.x.u)}, {u: ux, rssT: rssTx, rssU: rssUx, copyU: copyUx}, `${name} x`);
      assert.deepEqual({...inU.y, u: Array.from(inU.y.u)}, {u: uy, rssT: rssTy, rssU: rssUy, copyU: copyUy}, `${name} y`);
    }
  });

  it('keeps a constant\'s every bit at t of many bits', () => {
    // x = 1/3 (its double, of 53 significant bits) at t = 0, 2^53, ...:
    // both forms are the constant itself, and fit exactly.
    const third = 1 / 3;
    const {inU} = exactOf({x: Array(6).fill(third), y: exampleY, t: years.map((_, k) => k * 2 ** 53)}, none);
    assert.deepEqual({...inU.x, u: Array.from(inU.x.u)}, {u: [third, 0, 0, 0], rssT: 0, rssU: 0, copyU: false});
  });

  it('advises no other form for a coordinate that is zero throughout', () => {
    // Both forms fit x = 0 exactly, and the values' own rounding is zero
    // too: nothing is lost, so the powers of t stay the form to copy.
    const {inU} = exactOf({x: Array(6).fill(0), y: exampleY, t: exampleT}, none);
    assert.deepEqual({...inU.x, u: Array.from(inU.x.u)}, {u: [0, 0, 0, 0], rssT: 0, rssU: 0, copyU: false});
  });

  it('keeps the powers of t where they differ from u\'s by the values\' own rounding only', () => {
    // x = t^3 / 7 at t = 1 ... 6: the powers of t have 14 times u's
    // residual sum of squares (9.75e-30 against 7.09e-31), both below what
    // half a unit in the last place of each value gives (7.04e-29).
    const t = [1, 2, 3, 4, 5, 6];
    const v = t.map((ti) => ti ** 3 / 7);
    assert.equal(exactOf({x: v, y: v, t}, none).inU.x.copyU, false);
    // x = u^3, u = (t - 3)/3, at u = -1, -0.5, 0, 0.25, 0.5, 1: u's form
    // is exact; the powers of t, -1 + t - t^2/3 + t^3/27 rounded, leave
    // 1.2097e-31, 1.64 times the values' rounding (6 (2^-53)^2 = 7.40e-32).
    const u = [-1, -0.5, 0, 0.25, 0.5, 1];
    const r = exactOf({x: u.map((ui) => ui ** 3), y: u, t: u.map((ui) => 3 + 3 * ui)}, none).inU.x;
    assert.deepEqual([r.rssT, r.rssU, r.copyU], [1.2097322694820778e-31, 0, true]);
    // x = u^3/2 - u^2 + 1 there: u's form exact again; the powers of t,
    // -1/2 + 7/6 t - 5/18 t^2 + 1/54 t^3 rounded, leave 6.5200e-32, 0.88
    // of the values' rounding: below it, the powers of t are kept (at a
    // half or a quarter of it they would not be).
    const half = exactOf({x: u.map((ui) => ui ** 3 / 2 - ui ** 2 + 1), y: u, t: u.map((ui) => 3 + 3 * ui)}, none).inU.x;
    assert.deepEqual([half.rssT, half.rssU, half.copyU], [6.520043986044933e-32, 0, false]);
  });

  it('gives each coordinate\'s exact fit where it is unique, and none without a fit', () => {
    const r = exactOf({x: [Infinity, 1, 2, 3, 4, 5], y: exampleY, t: exampleT}, none);
    assert.deepEqual([r.fits.x, r.exact.x, r.digits.x, r.inU.x], [null, null, null, null]);
    assert.deepEqual(Array.from(r.exact.y), [0.002380952380952358, 12.176587301587302, -23.690476190476193, 14.930555555555559]);
    for (const [name, samples, c] of [['no fit', {x: exampleX, y: exampleY, t: exampleT}, null],
      ['three distinct t', {x: exampleX, y: exampleY, t: [0, 0, 0.5, 0.5, 1, 1]}, none]]) {
      assert.deepEqual(exactOf(samples, c), {fits: null, exact: null, digits: null, inU: null}, name);
    }
  });

  it('draws the exact curve over the samples\' t, wherever t lies', () => {
    // The exact cubics at u = -1, -0.26 and 1 (j = 0, 37 and 100 of 100
    // segments), the same at t near 2000 and near 10^15.
    const want = {x: [-0.01825396825396826, 2.0776492063492062, 4.98968253968254],
      y: [0.0023809523809523725, 2.0207694940476193, 3.419047619047619]};
    for (const t of [years, farT]) {
      const {inU} = exactOf({x: exampleX, y: exampleY, t}, none);
      for (const c of ['x', 'y']) {
        const points = alongU(inU[c].u, 100);
        assert.equal(points.length, 101);
        [0, 37, 100].forEach((j, k) => {
          assert.ok(Math.abs(points[j] - want[c][k]) <= 1e-14, `${t[0]} ${c} at ${j}: ${points[j]} ${want[c][k]}`);
        });
      }
    }
  });
});
