// lsq_fit and write_formula: exact cubics are reproduced, degenerate
// parameter sets behave as documented, and every sign form of the formula
// line is written as users' scripts expect.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "cubicfit.h"
#include "support.h"

namespace {

// Negating this value flips just its sign bit, which is how formula_cases gets not-a-numbers of
// both signs.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct CubicCase {
  const char *name;
  double t[n_samples];
  double c[n_coef];     // the cubic the samples lie on
  const char *formula;  // the formula line after the label
};

// The samples are dyadic and the coefficients short, so every v[i] below
// is computed exactly.
const CubicCase cubic_cases[] = {
    {"parameters spread over [0, 1]",
     {0, 0.125, 0.25, 0.5, 0.75, 1},
     {1, -2, 3, -4},
     "-4.00 x^3 +  3.00 x^2 -  2.00 x^1 +  1.00 x^0 \n"},
    {"unsorted parameters, negative ones among them",
     {-1, 0.5, -0.5, 1, 0, 2},
     {0.5, 0.75, -1, 2},
     " 2.00 x^3 -  1.00 x^2 +  0.75 x^1 +  0.50 x^0 \n"},
    {"integer parameters, wide constant term",
     {0, 1, 2, 3, 4, 5},
     {150, 0.5, -12.25, 2},
     " 2.00 x^3 - 12.25 x^2 +  0.50 x^1 + 150.00 x^0 \n"},
    {"repeated parameter values, four distinct",
     {0, 0, 0.5, 1, 1, 1.5},
     {-3, 1.5, 0.25, -0.5},
     "-0.50 x^3 +  0.25 x^2 +  1.50 x^1 -  3.00 x^0 \n"},
};

// Samples taken from a known cubic leave no residual, and every case has at least four distinct
// parameters, so the least-squares answer must be that cubic's own coefficients, up to rounding.
TEST(LsqFit, ReproducesExactCubics) {
  for (const CubicCase &k : cubic_cases) {
    SCOPED_TRACE(k.name);
    double v[n_samples];
    for (int i = 0; i < n_samples; ++i) {
      const double t = k.t[i];
      // Horner's rule, from the highest power inwards: for t = 2 and c = {0.5, 0.75, -1, 2} it
      // goes 3, then 6.75, then 14.
      v[i] = k.c[0] + t * (k.c[1] + t * (k.c[2] + t * k.c[3]));
    }
    double c[n_coef];
    std::FILE *fout = std::tmpfile();
    ASSERT_NE(fout, nullptr);
    // The capture has to exist before the fit runs, so that a singularity warning would land in
    // it; the empty text expected below shows that none was given.
    StdoutCapture out;
    lsq_fit(k.t, v, c, fout);
    EXPECT_EQ(out.text(), "");
    // The tolerance is relative, so 150 may be off by 1.5e-7. A zero coefficient would get a
    // tolerance of zero, so the cases above have none.
    for (int j = 0; j < n_coef; ++j)
      EXPECT_NEAR(k.c[j], c[j], 1e-9 * std::fabs(k.c[j])) << "c[" << j << "]";
    // Read before fclose, because a tmpfile is deleted when it is closed.
    EXPECT_EQ(contents(fout), formula_label() + k.formula);
    std::fclose(fout);
  }
}

struct DegenerateCase {
  const char *name;
  double t[n_samples];
  int warnings;  // per fit
  // When false, the coefficients are left unchecked; it does not claim that they are finite or
  // close to anything.
  bool nan_coefficients;
};

// Fewer than four distinct parameter values make the normal matrix
// singular; the solver only notices when one of its first three pivots
// falls below its absolute threshold.
const DegenerateCase degenerate_cases[] = {
    {"all parameters equal to one", {1, 1, 1, 1, 1, 1}, 1, true},
    {"three distinct values: only the untested last pivot vanishes",
     {0, 0, 1, 1, 2, 2},
     0,
     false},
    {"values crowded into 5e-5: the third pivot is about 1e-20",
     {0, 1e-5, 2e-5, 3e-5, 4e-5, 5e-5},
     1,
     false},
};

// Checks what still holds when the fit is not unique: the number of warnings, and one complete,
// labelled formula line. Coefficient values are not compared, since singular equations do not
// determine them.
TEST(LsqFit, DegenerateParametersStillWriteTheFormula) {
  const double v[n_samples] = {1, 2, 3, 4, 5, 6};
  for (const DegenerateCase &k : degenerate_cases) {
    SCOPED_TRACE(k.name);
    double c[n_coef];
    std::FILE *fout = std::tmpfile();
    ASSERT_NE(fout, nullptr);
    StdoutCapture out;
    lsq_fit(k.t, v, c, fout);
    const std::string printed = out.text();
    EXPECT_EQ(count(printed, singular_warning()), k.warnings);
    // Together with the count above, the length shows that nothing but the warnings was printed;
    // with no warnings expected, the output must be empty.
    EXPECT_EQ(printed.size(), k.warnings * singular_warning().size());
    if (k.nan_coefficients) {
      for (int j = 0; j < n_coef; ++j) EXPECT_TRUE(std::isnan(c[j])) << j;
    }
    const std::string line = contents(fout);
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(line.rfind(formula_label(), 0), 0u) << line;
    EXPECT_EQ(count(line, "\n"), 1);
    EXPECT_EQ(line.back(), '\n');
    std::fclose(fout);
  }
}

// Coefficients for write_formula, lowest power first, and the exact text expected. The x^3 term
// holds its sign inside its number; each later term shows a separate plus or minus followed by the
// magnitude.
struct FormulaCase {
  const char *name;
  double c[n_coef];
  const char *text;  // after the label
};

// The sign of a later term comes from the unrounded value, with plus for values above zero alone:
// 0.004 gives "+  0.00", while -0.001 and 0 give "-  0.00". Numbers fill at least five characters.
const FormulaCase formula_cases[] = {
    {"all positive",
     {1, 2, 3, 4},
     " 4.00 x^3 +  3.00 x^2 +  2.00 x^1 +  1.00 x^0 \n"},
    {"negative leading coefficient carries its own sign",
     {-1, -0.5, 2.25, -4.63},
     "-4.63 x^3 +  2.25 x^2 -  0.50 x^1 -  1.00 x^0 \n"},
    {"zero and negative zero take the minus form",
     {0.0, -0.0, 0.0, 0.0},
     " 0.00 x^3 -  0.00 x^2 -  0.00 x^1 -  0.00 x^0 \n"},
    {"tiny values keep the sign they have, not the one they print with",
     {0.001, -0.001, 0.004, -0.001},
     "-0.00 x^3 +  0.00 x^2 -  0.00 x^1 +  0.00 x^0 \n"},
    {"not-a-number takes the minus form with its magnitude",
     {-nan, nan, -nan, nan},
     "  nan x^3 -   nan x^2 -   nan x^1 -   nan x^0 \n"},
    {"a not-a-number is written without its sign, whatever its sign bit",
     {-nan, -nan, -nan, -nan},
     "  nan x^3 -   nan x^2 -   nan x^1 -   nan x^0 \n"},
    {"infinities",
     {-inf, inf, -inf, inf},
     "  inf x^3 -   inf x^2 +   inf x^1 -   inf x^0 \n"},
    {"100 or more widens the field",
     {150, 0.5, -12.25, -150.5},
     "-150.50 x^3 - 12.25 x^2 +  0.50 x^1 + 150.00 x^0 \n"},
    {"rounding up to 100 widens it too",
     {99.999, -99.994, 0, 123.456},
     "123.46 x^3 -  0.00 x^2 - 99.99 x^1 + 100.00 x^0 \n"},
};

// Calling write_formula directly allows coefficients that a fit would hardly produce, such as
// infinities or negative zero.
TEST(WriteFormula, WritesEverySignForm) {
  for (const FormulaCase &k : formula_cases) {
    SCOPED_TRACE(k.name);
    std::FILE *fout = std::tmpfile();
    ASSERT_NE(fout, nullptr);
    write_formula(k.c, fout);
    EXPECT_EQ(contents(fout), formula_label() + k.text);
    std::fclose(fout);
  }
}

// fit_xy returns its results through coef_x and coef_y, so the test gives x and y different
// cubics; swapped vectors or report lines would then show.
TEST(FitXy, FillsBothCoefficientVectorsXFirst) {
  const double t[n_samples] = {0, 0.125, 0.25, 0.5, 0.75, 1};
  double x[n_samples];
  double y[n_samples];
  for (int i = 0; i < n_samples; ++i) {
    const double t3 = t[i] * t[i] * t[i];
    x[i] = t3 - 2 * t[i];  // x(t) = t^3 - 2t
    y[i] = 4 - t3;         // y(t) = 4 - t^3
  }
  std::FILE *fout = std::tmpfile();
  ASSERT_NE(fout, nullptr);
  fit_xy(x, y, t, fout);
  // Some expected coefficients are zero, so the comparison below uses an absolute tolerance, not a
  // relative one as in ReproducesExactCubics.
  const double want_x[n_coef] = {0, -2, 0, 1};
  const double want_y[n_coef] = {4, 0, 0, -1};
  for (int j = 0; j < n_coef; ++j) {
    EXPECT_NEAR(want_x[j], coef_x[j], 1e-12) << j;
    EXPECT_NEAR(want_y[j], coef_y[j], 1e-12) << j;
  }
  const std::string report = contents(fout);
  // Just the leading term is compared. A zero coefficient may come out as a tiny value of either
  // sign, which would change the plus or minus printed before its 0.00.
  const std::string x_head = formula_label() + " 1.00 x^3 ";
  const std::string y_head = formula_label() + "-1.00 x^3 ";
  ASSERT_EQ(count(report, "\n"), 2) << report;
  EXPECT_EQ(report.find(x_head), 0u) << report;
  // The first match for the y line must begin right after the first newline, which fixes the order
  // as x, then y.
  EXPECT_EQ(report.find(y_head), report.find('\n') + 1) << report;
  std::fclose(fout);
}

}  // namespace
