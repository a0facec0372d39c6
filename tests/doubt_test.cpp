// doubt_fit: which printed fits it doubts.  The samples lie exactly on
// cubics with short coefficients at dyadic parameter values, so the true
// least-squares fit is that cubic, worked by hand; the coefficients handed
// to doubt_fit are that cubic moved by a known number of units of the
// printed numbers.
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

struct DoubtCase {
  const char *name;
  double t[n_samples];
  double scale;  // x and y are the cubics below times scale (a power of 2)
  double shift;  // added to the constant term of x(t) handed to doubt_fit
  double grow;   // every coefficient of y(t) handed over is times 1 + grow
  fit_doubt want;
};

// x(t) = 1 - 2t + 3t^2 - 4t^3 and y(t) = 150 + t/2 - 49t^2/4 + 2t^3.
constexpr double cubic_x[n_coef] = {1, -2, 3, -4};
constexpr double cubic_y[n_coef] = {150, 0.5, -12.25, 2};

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
};

TEST(DoubtFit, DoubtsExactlyThePrintedNumbersThatAreOff) {
  for (const DoubtCase &k : doubt_cases) {
    SCOPED_TRACE(k.name);
    double x[n_samples];
    double y[n_samples];
    for (int i = 0; i < n_samples; ++i) {
      const double t = k.t[i];
      // Exact: dyadic t, short coefficients, a power-of-2 scale.
      x[i] = k.scale * (cubic_x[0] +
                        t * (cubic_x[1] + t * (cubic_x[2] + t * cubic_x[3])));
      y[i] = k.scale * (cubic_y[0] +
                        t * (cubic_y[1] + t * (cubic_y[2] + t * cubic_y[3])));
    }
    double cx[n_coef];
    double cy[n_coef];
    for (int j = 0; j < n_coef; ++j) {
      cx[j] = k.scale * cubic_x[j];
      cy[j] = k.scale * cubic_y[j] * (1 + k.grow);
    }
    cx[0] += k.shift;
    EXPECT_EQ(doubt_fit(x, y, k.t, cx, cy), k.want);
  }
}

}  // namespace
