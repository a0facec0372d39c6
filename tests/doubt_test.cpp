// doubt_fit: which printed fits it doubts.  In the first table the samples
// lie exactly on cubics with short coefficients at dyadic parameter values,
// so the true least-squares fit is that cubic, worked by hand; the
// coefficients handed to doubt_fit are that cubic moved by a known number
// of units of the printed numbers.  In the second the samples are not on a
// cubic, and the fit handed over is their exact least-squares fit, rounded.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "cubicfit.h"

// Names the judgement in a failure message.
void PrintTo(fit_doubt doubt, std::ostream *os) {
  const char *const names[] = {"none", "not_unique", "imprecise"};
  *os << names[static_cast<int>(doubt)];
}

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// x(t) = 1 - 2t + 3t^2 - 4t^3 and y(t) = 150 + t/2 - 49t^2/4 + 2t^3.
constexpr double cubic_x[n_coef] = {1, -2, 3, -4};
constexpr double cubic_y[n_coef] = {150, 0.5, -12.25, 2};
// x(t) = 1 - t and t^3 - t^2: times 10^12 or 5 10^10, values that cancel
// to near zero at t = 1.
constexpr double falling_line[n_coef] = {1, -1, 0, 0};
constexpr double cube_less_square[n_coef] = {0, 0, -1, 1};
// t^3 - t, which cancels to near zero at t = 1, and 1 + 10^4 t^3, whose
// constant is less than half of every shape value.
constexpr double cube_less_line[n_coef] = {0, -1, 0, 1};
constexpr double steep_cube[n_coef] = {1, 0, 0, 1e4};
// 1 - t^3, which cancels to near zero at t = 1 and whose largest term
// there is its constant.
constexpr double one_less_cube[n_coef] = {1, 0, 0, -1};
// Cubics whose values at the shape file's last point, 1.05, are the
// greatest they take on [0, 1.05]: 4.23, 5.29 and 7.59, the last two's
// terms' magnitudes summing there to 11.1 and 18.3.  Times 2^1021 to 2^1022
// they come near the largest double, 2^1024 less 2^971, only there; the
// samples and the coefficients, of few bits, stay exact.
constexpr double rising_cubic[n_coef] = {0.625, 1.125, 0.625, 1.5};
constexpr double rising_cancelling[n_coef] = {3, 1.625, -2.625, 3};
constexpr double rising_past_the_doubles[n_coef] = {6, -3, -2, 6};

// Chebyshev's T3(z) = 4z^3 - 3z, at most 1 in magnitude on [-1, 1] and
// 2.0848 at z = 1.10526 (0.05 beyond a half-width of 0.475), the hump
// 1 - z^2, and z^2, each as its coefficients in powers of z.
constexpr double chebyshev3[n_coef] = {0, -3, 0, 4};
constexpr double hump[n_coef] = {1, 0, -1, 0};
constexpr double square[n_coef] = {0, 0, 1, 0};

// e shape((t - a) / w), added to the cubic x(t) handed to doubt_fit.
struct Bump {
  double e;
  const double *shape;
  double a;
  double w;
};

struct DoubtCase {
  const char *name;
  double t[n_samples];
  double scale;  // x and y are the cubics times scale, each value exact
  double shift;  // added to the constant term of x(t) handed to doubt_fit
  double grow;   // every coefficient of y(t) handed over is times 1 + grow
  fit_doubt want;
  const double *cubic = cubic_x;  // x(t) before scale
  Bump bump = {0, hump, 0, 1};
  const double *y_cubic = cubic_y;  // y(t) before scale
};

// The shape file prints six decimals: a constant term off by 0.4e-6 moves
// every point by less than half of its last decimal, one off by 2.6e-6
// moves every printed point by more than two.  At 2^40 (about 1.1e12) the
// unit is 10^-14 of the value, and a relative change of 0.4e-14 or 2.6e-14
// does the same.
const DoubtCase doubt_cases[] = {
    {"the true fit", {0, 0.125, 0.25, 0.5, 0.75, 1}, 1, 0, 0, fit_doubt::none},
    {"off by 0.4 of the shape file's last decimal",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     1,
     0.4e-6,
     0,
     fit_doubt::none},
    {"off by 2.6 of the shape file's last decimal",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     1,
     2.6e-6,
     0,
     fit_doubt::imprecise},
    {"large values, off by 0.4 of 10^-14 of each",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     0x1p40,
     0,
     0.4e-14,
     fit_doubt::none},
    {"large values, off by 2.6 of 10^-14 of each",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     0x1p40,
     0,
     2.6e-14,
     fit_doubt::imprecise},
    {"a coefficient that is not a number",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     1,
     nan,
     0,
     fit_doubt::imprecise},
    {"exactly four distinct t",
     {0, 0, 0, 0.25, 0.5, 1},
     1,
     0,
     0,
     fit_doubt::none},
    {"three distinct t",
     {0, 0, 0.5, 0.5, 1, 1},
     1,
     0,
     0,
     fit_doubt::not_unique},
    // -0 and 0 are one parameter value.
    {"three distinct t, zero written with both signs",
     {0, -0.0, 0.5, 0.5, 1, 1},
     1,
     0,
     0,
     fit_doubt::not_unique},
    {"one t", {1, 1, 1, 1, 1, 1}, 1, 0, 0, fit_doubt::not_unique},
    {"three distinct t, not side by side",
     {0, 0.5, 1, 0, 0.5, 1},
     1,
     0,
     0,
     fit_doubt::not_unique},
    // The centre and half-width of t come from its least and greatest
    // values wherever they stand: here the first t is the greatest.
    {"t falling", {1, 0.75, 0.5, 0.25, 0.125, 0}, 1, 0, 0, fit_doubt::none},
    // Below zero, with a half-width (0.5) less than either end's magnitude.
    {"t over [-2, -1]",
     {-2, -1.75, -1.5, -1.25, -1.125, -1},
     1,
     0,
     0,
     fit_doubt::none},
    // At 2^40 (1 + 10^4 t^3) the report's constant, 2^40, has a unit of
    // 0.011: off by 0.0165 it is 1.5 units off, though every shape value,
    // at least 2.4 10^12, is within 0.7 of its unit.
    {"the report's constant 1.5 units off, the shape file within",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     0x1p40,
     0.0165,
     0,
     fit_doubt::imprecise,
     steep_cube},
    // The coefficients below print right (each bump's are below 10^-4); the
    // shape file's values are off by the bump's value at each point.  The t
    // are centred on 0.625, not on the shape file's 0.55, and spread by
    // 0.375 each way, so that the centred parameter's sign and scale matter.
    // 0.97 T3 on [0.1, 1.05]: every point within 0.97 units but the first,
    // 0.05, which is 2.02 off.
    {"only the first point 2 units off",
     {0.25, 0.375, 0.5, 0.625, 0.75, 1},
     1,
     0,
     0,
     fit_doubt::imprecise,
     cubic_x,
     {0.97e-6, chebyshev3, 0.575, 0.475}},
    // 2.6 (1 - z^2) on [0.05, 1.05]: 2.6 units off at the middle, 0.55,
    // and none at the first and last points.
    {"a middle point 2.6 units off, the ends right",
     {0.25, 0.375, 0.5, 0.625, 0.75, 1},
     1,
     0,
     0,
     fit_doubt::imprecise,
     cubic_x,
     {2.6e-6, hump, 0.55, 0.5}},
    // 0.97 T3 on [0.05, 1.0]: every point within 0.97 units but the last,
    // 1.05, which is 2.02 off.
    {"only the last point 2 units off",
     {0.25, 0.375, 0.5, 0.625, 0.75, 1},
     1,
     0,
     0,
     fit_doubt::imprecise,
     cubic_x,
     {0.97e-6, chebyshev3, 0.525, 0.475}},
    // 0.9 T3 on [0.05, 1.05]: within 0.9 units everywhere; mirrored about
    // the centre of t, 0.625, it would be 4.4 off at s = 0.05.
    {"every point 0.9 units off, within",
     {0.25, 0.375, 0.5, 0.625, 0.75, 1},
     1,
     0,
     0,
     fit_doubt::none,
     cubic_x,
     {0.9e-6, chebyshev3, 0.55, 0.5}},
    // At s = 1 + 2^-52, the 20th point, 10^12 s rounds to 10^12 + 2^-12
    // (ulp 2^-13; the exact excess 2.22e-4 is 1.82 ulps), so the file shows
    // -2.44e-4 for the exact -2.22e-4: 22 units off.  Elsewhere the value is
    // at least 5e10, its unit 5e-4, and the rounding at most 6.1e-5.
    {"10^12 (1 - t), the shape file's rounding 22 units off",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     1e12,
     0,
     0,
     fit_doubt::imprecise,
     falling_line},
    // Handed with (2^-12 - 10^12 2^-52) t^2 = 2.19e-5 t^2 more, which at
    // that point makes up for the rounding: there the file shows the exact
    // value to 10^-19, and elsewhere the 2.4e-5 at most that it adds is far
    // within the unit.
    {"10^12 (1 - t) and a term that undoes the shape file's rounding",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     1e12,
     0,
     0,
     fit_doubt::none,
     falling_line,
     {0x1p-12 - 1e12 * 0x1p-52, square, 0, 1}},
    // At s = 1 + 2^-52, s^2 and s^3 round to 1 + 2^-51 and 1 + 3 2^-52, and
    // 5 10^10 times those (ulp 2^-17) to 5 10^10 + 3 and + 4 ulps, so the
    // file shows 2^-17 = 7.63e-6 for the exact 5 10^10 s^2 2^-52 = 1.11e-5:
    // 3.47 units off.  Elsewhere each value is at least 1.1e8, its rounding
    // within a fifth of its unit.  At the first point, 0.05, the terms sum
    // to 1.3e8, small enough to leave the rounding out there.
    {"5 10^10 (t^3 - t^2), the shape file's rounding 3.5 units off",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     5e10,
     0,
     0,
     fit_doubt::imprecise,
     cube_less_square},
    // Handed with its constant 0.9e-6 low: the report is within, and at every
    // shape point but the last the file is within 0.98 units.  At the last,
    // 1.05, where the value is 5.6e7 and the terms' magnitudes sum to
    // 1.14e9, the file's own rounding adds 0.21 units: 1.11 units off.
    {"518144396 (t^3 - t), 0.9 units low, the file's rounding 0.2 more",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     518144396,
     -0.9e-6,
     0,
     fit_doubt::imprecise,
     cube_less_line},
    // Handed with its constant 0.98e-6 high: every shape value is within
    // 0.996 units but the 17th, at 0.85, which the file's rounding takes to
    // 1.0034 units off.  There the value is -3.0e7 and the terms' magnitudes
    // sum to 1.8e8, 7.7e7 of it the t^3 term: a bound on the rounding
    // without that term is below an eighth of the unit.
    {"125934072 (t^3 - t), 0.98 units high, the file's rounding 0.02 more",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     125934072,
     0.98e-6,
     0,
     fit_doubt::imprecise,
     cube_less_line},
    // Handed with its constant 0.98e-6 high: every shape value is within
    // 0.998 units but the last, at 1.05, which the file's rounding takes to
    // 1.0095 units off.  There the value is -2.0e7 and the terms' magnitudes
    // sum to 2.7e8, 1.3e8 of it the constant: a bound on the rounding
    // without the constant and with one factor of s less (1.4e8) is below
    // an eighth of the unit.
    {"126930855 (1 - t^3), 0.98 units high, the file's rounding 0.03 more",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     126930855,
     0.98e-6,
     0,
     fit_doubt::imprecise,
     one_less_cube},
    // Handed with its constant 2^972 high (2 of the largest double's last
    // places, 0.15 units of the constant): at 1.05 the file shows the
    // largest double, 1.78 of those places above the exact value (0.02
    // units); elsewhere it is within 0.15 units.  The exact value lies below
    // the file's, not as far again above it, which is beyond every double.
    {"rising to the largest double at 1.05",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     0x1.e3f5e5b7034p+1021,
     0x1p972,
     0,
     fit_doubt::none,
     rising_cubic,
     {0, hump, 0, 1},
     square},
    // Handed with its constant 7 2^971 high (0.14 units of it): at 1.05,
    // where the terms' magnitudes sum beyond the largest double, so that
    // the file's rounding is worked out, the file shows 6 of its last places
    // below it, the exact value 12.8 below.  Here too the exact value is a
    // double, not one as far above the file's, which would be beyond them.
    {"terms cancelling in part, 6 places below the largest double at 1.05",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     0x1.8381dab2458p+1021,
     7 * 0x1p971,
     0,
     fit_doubt::none,
     rising_cancelling,
     {0, hump, 0, 1},
     square},
    // Handed with its constant 3 2^971 low (0.04 units of it): at 1.05,
    // where again the rounding is worked out, the file shows 3 places below
    // the largest double, and the exact value, 0.96 of a place above it,
    // rounds beyond every double.
    {"an exact value beyond the largest double at 1.05, the file below it",
     {0, 0.25, 0.5, 0.75, 1, 1},
     0x1.0dcd53eab828p+1021,
     -3 * 0x1p971,
     0,
     fit_doubt::imprecise,
     rising_past_the_doubles,
     {0, hump, 0, 1},
     square},
    // 2^40 s is exact: the file shows the exact values.
    {"2^40 (1 - t), the shape file exact",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     0x1p40,
     0,
     0,
     fit_doubt::none,
     falling_line},
};

// The bump's coefficients in powers of t, added to c.
void add_bump(const Bump &b, double (&c)[n_coef]) {
  // shape((t - a) / w) = sum of shape[k] (t - a)^k / w^k, by the binomials.
  const int binomial[n_coef][n_coef] = {
      {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (int k = 0; k < n_coef; ++k) {
    const double f = b.e * b.shape[k] / std::pow(b.w, k);
    for (int j = 0; j <= k; ++j) {
      c[j] += f * binomial[k][j] * std::pow(-b.a, k - j);
    }
  }
}

TEST(DoubtFit, DoubtsExactlyThePrintedNumbersThatAreOff) {
  for (const DoubtCase &k : doubt_cases) {
    SCOPED_TRACE(k.name);
    double x[n_samples];
    double y[n_samples];
    for (int i = 0; i < n_samples; ++i) {
      const double t = k.t[i];
      // Exact: dyadic t, short coefficients, a power-of-2 scale.
      const double *cx = k.cubic;
      x[i] = k.scale * (cx[0] + t * (cx[1] + t * (cx[2] + t * cx[3])));
      const double *cy = k.y_cubic;
      y[i] = k.scale * (cy[0] + t * (cy[1] + t * (cy[2] + t * cy[3])));
    }
    double cx[n_coef];
    double cy[n_coef];
    for (int j = 0; j < n_coef; ++j) {
      cx[j] = k.scale * k.cubic[j];
      cy[j] = k.scale * k.y_cubic[j] * (1 + k.grow);
    }
    cx[0] += k.shift;
    add_bump(k.bump, cx);
    EXPECT_EQ(doubt_fit(x, y, k.t, cx, cy), k.want);
  }
}

// Samples near -65 000 at t in [0.0012, 0.052], and their least-squares fit
// worked in rational arithmetic and rounded to double: each number the
// report and the shape file print is, before the printing rounds it,
// within 0.09 units of the exact fit's.
// The terms of the cubic cancel, each of the residuals that the stable fit
// corrects is rounded by about 10^-11 in plain double evaluation, and the
// shape file's points lie far outside the span of t (t = 1.05 is 40
// half-spans from its centre): only an accurate evaluation keeps that
// rounding from growing past a unit there.  The fourth swing by 70 000 about
// 0 over [0.0012, 0.02], 110 half-spans from 1.05, where the products'
// errors too must be exact and the reflections of the stable fit must not
// cancel.  The last, a line from -1.17 2^1022 to 1.42 2^1023 at t = 1.25,
// crosses 0 near 0.36, where the file's own rounding takes its values to
// 0.09 units off.  At 1.25 the residual's evaluation rounds the product
// before the constant to the largest double, and adding the constant to it
// is a tie: the exact error of that sum must not overflow on the way.
struct SampledCase {
  const char *name;
  double t[n_samples];
  double x[n_samples];  // y is the same
  double c[n_coef];     // the fit of x, handed over for x and y
};

const SampledCase sampled_cases[] = {
    {"within 5 of -65 000",
     {0.0012, 0.0033, 0.0041, 0.0063, 0.0074, 0.052},
     {-65001.682, -64998.184, -64998.404, -64999.226, -65002.543, -65002.271},
     {-65005.67371936969, 3889.960846143418, -526339.912506827,
      8707525.951270323}},
    {"within 1500 of -65 000",
     {0.0012, 0.0028, 0.0107, 0.018, 0.0491, 0.052},
     {-65561.311, -64359.432, -65353.81, -65759.489, -65849.778, -65644.872},
     {-65044.5364961075, 19778.46024371236, -4504997.308146511,
      75740867.65114997}},
    {"within 10 000 of -65 000",
     {0.0012, 0.0414, 0.0461, 0.0479, 0.0497, 0.052},
     {-59564.843, -73805.079, -65816.061, -63114.231, -56145.137, -55305.078},
     {-54254.960734800385, -4593811.531124221, 142818406.43591982,
      -1048798614.1064796}},
    {"within 70 000 of 0",
     {0.0012, 0.0062, 0.0084, 0.0128, 0.0166, 0.02},
     {23209.435, -28905.347, 29768.855, -54767.28, 68116.377, 61677.977},
     {36992.21033683642, -12156867.320537051, 741056147.2737846,
      -2200065082.2366676}},
    {"a line whose value at 1.25 is worked from the largest double",
     {0, 0.25, 0.5, 0.75, 1, 1.25},
     {-0x1.2a941d3626537p+1022, -0x1.771d41a5661aap+1020,
      0x1.bc15f18dcd188p+1020, 0x1.3bd249304012ep+1022, 0x1.044f8afe866fep+1023,
      0x1.6ab5f164ecd64p+1023},
     {-0x1.2a941d3626537p+1022, 0x1.9999999999998p+1023, 0x1.e38e38e38e38ep+971,
      -0x1.7b425ed097b42p+970}},
};

TEST(DoubtFit, TrustsTheExactFitOfValuesWhoseTermsCancel) {
  for (const SampledCase &k : sampled_cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(doubt_fit(k.x, k.x, k.t, k.c, k.c), fit_doubt::none);
  }
}

}  // namespace
