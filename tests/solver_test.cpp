// gauss: solutions of hand-worked systems, the pivot choice, and the
// singular-matrix warning with its absolute threshold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cubicfit.h"
#include "support.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
const double threshold = std::ldexp(1.0, -50);
const double below_threshold = std::nextafter(threshold, 0.0);

struct SolveCase {
  const char *name;
  int n;
  std::vector<std::vector<double>> a;  // n rows of n
  std::vector<double> b;
  std::vector<double> x;  // exact solution; NaN where NaN is expected
  int warnings;
  std::vector<double> top;  // row 0 after elimination (the first pivot row);
                            // empty when not checked
};

// Loads the leading n-by-n block; the rest of the storage holds NaN, so a
// solver that strays outside the block spoils the answer.
void load(const SolveCase &c, double (&a)[n_coef][n_coef],
          double (&b)[n_coef]) {
  for (int i = 0; i < n_coef; ++i) {
    b[i] = i < c.n ? c.b[i] : nan;
    for (int j = 0; j < n_coef; ++j)
      a[i][j] = i < c.n && j < c.n ? c.a[i][j] : nan;
  }
}

void expect_value(double expected, double got, int i) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got)) << "x[" << i << "] = " << got;
  } else if (std::isinf(expected)) {
    EXPECT_EQ(expected, got) << "x[" << i << "]";
  } else {
    EXPECT_NEAR(expected, got, 1e-13 * std::fabs(expected) + 1e-13)
        << "x[" << i << "]";
  }
}

const SolveCase solve_cases[] = {
    {"zero in a[0][0] is pivoted away",
     4,
     {{0, 2, 1, 1}, {4, 1, 0, 2}, {2, 1, 3, 0}, {1, 0, 1, 4}},
     {11, 14, 13, 20},
     {1, 2, 3, 4},
     0,
     {4, 1, 0, 2}},
    {"row exchange at every step",
     4,
     {{1, 1, 1, 1}, {2, 3, 1, 5}, {4, 1, 7, 2}, {8, 4, 2, 1}},
     {0, -9, 13, 6},
     {1, -1, 2, -2},
     0,
     {8, 4, 2, 1}},
    {"equal magnitudes below the diagonal: the upper row is the pivot",
     4,
     {{1, 0, 0, 1}, {-2, 1, 0, 0}, {2, 0, 1, 0}, {0, 0, 0, 1}},
     {2, -1, 3, 1},
     {1, 1, 1, 1},
     0,
     {-2, 1, 0, 0}},
    {"a row below equal to the diagonal in magnitude: no exchange",
     4,
     {{3, 1, 0, 0}, {1, 1, 0, 0}, {-3, 0, 1, 0}, {2, 0, 0, 1}},
     {4, 2, -2, 3},
     {1, 1, 1, 1},
     0,
     {3, 1, 0, 0}},
    {"pivot exactly 2^-50: no warning",
     2,
     {{threshold, 0}, {0, 1}},
     {threshold, 3},
     {1, 3},
     0,
     {}},
    {"pivot of -2^-50: the magnitude counts, no warning",
     2,
     {{-threshold, 0}, {0, 1}},
     {threshold, 3},
     {-1, 3},
     0,
     {}},
    {"pivot just below 2^-50: one warning, solved all the same",
     2,
     {{below_threshold, 0}, {0, 1}},
     {below_threshold, 3},
     {1, 3},
     1,
     {}},
    // The most a solve of the normal equations can warn: once at each of
    // its first three steps.
    {"three pivots below 2^-50: three warnings, the fourth pivot untested",
     4,
     {{below_threshold, 0, 0, 0},
      {0, below_threshold, 0, 0},
      {0, 0, below_threshold, 0},
      {0, 0, 0, 1e-300}},
     {below_threshold, below_threshold, below_threshold, 3e-300},
     {1, 1, 1, 3},
     3,
     {}},
    {"last pivot is never tested: tiny",
     2,
     {{1, 0}, {0, 1e-300}},
     {1, 1},
     {1, 1e300},
     0,
     {}},
    {"last pivot is never tested: zero",
     2,
     {{1, 0}, {0, 0}},
     {1, 1},
     {nan, inf},  // 1/0, then 1 - 0 * inf
     0,
     {}},
    // m = -1/3 rounded is -(1 - 2^-54)/3, so m * 3 is -(1 - 2^-54): a tie
    // that rounds to -1 before the 1 is added.  The second pivot is then
    // exactly zero; had the product not been rounded first (a fused
    // multiply-add) it would be 2^-54 and the solution finite.
    {"the multiplier's product is rounded before it is added",
     2,
     {{3, 3}, {1, 1}},
     {3, 2},
     {-inf, inf},
     0,
     {}},
    {"all sixes: zero second pivot warns once, then NaN throughout",
     4,
     {{6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}, {6, 6, 6, 6}},
     {6, 6, 6, 6},
     {nan, nan, nan, nan},
     1,
     {}},
    {"n = 1 divides", 1, {{4}}, {3}, {0.75}, 0, {}},
    {"n = 1 has no elimination step and no test",
     1,
     {{0x1p-60}},
     {1},
     {0x1p60},
     0,
     {}},
};

TEST(Gauss, SolvesHandWorkedSystems) {
  for (const SolveCase &c : solve_cases) {
    SCOPED_TRACE(c.name);
    double a[n_coef][n_coef];
    double b[n_coef];
    load(c, a, b);
    StdoutCapture out;
    gauss(a, b, c.n);
    const std::string printed = out.text();

    for (int i = 0; i < c.n; ++i) expect_value(c.x[i], b[i], i);
    for (int i = c.n; i < n_coef; ++i) EXPECT_TRUE(std::isnan(b[i]));
    EXPECT_EQ(printed.size(), c.warnings * singular_warning().size());
    EXPECT_EQ(count(printed, singular_warning()), c.warnings);
    for (size_t j = 0; j < c.top.size(); ++j)
      EXPECT_EQ(c.top[j], a[0][j]) << "pivot row, column " << j;
  }
}

}  // namespace
