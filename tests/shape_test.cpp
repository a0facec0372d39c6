// write_shape: 21 points at s = 0.05, 0.10, ..., 1.05, checked against the
// cubics evaluated exactly in rational arithmetic.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "cubicfit.h"
#include "support.h"

namespace {

struct ShapeCase {
  const char *name;
  ExactCubic x;
  ExactCubic y;
};

const ShapeCase shape_cases[] = {
    {"x(t) = t, y(t) = t^2", {{0, 1, 0, 0}, 1}, {{0, 0, 1, 0}, 1}},
    {"x(t) = 1 - 2t + 3t^2 - 4t^3, y(t) = 150 + t/2 - 49t^2/4 + 2t^3",
     {{1, -2, 3, -4}, 1},
     {{600, 2, -49, 8}, 4}},
};

TEST(WriteShape, WritesTwentyOnePointsFromOneStepPastZero) {
  for (const ShapeCase &k : shape_cases) {
    SCOPED_TRACE(k.name);
    double cx[n_coef];
    double cy[n_coef];
    for (int j = 0; j < n_coef; ++j) {
      cx[j] = k.x.coef(j);
      cy[j] = k.y.coef(j);
    }
    std::FILE *fout1 = std::tmpfile();
    ASSERT_NE(fout1, nullptr);
    write_shape(cx, cy, fout1);
    EXPECT_EQ(contents(fout1), shape_file(k.x, k.y));
    std::fclose(fout1);
  }
}

TEST(WriteShape, NonFiniteCoefficientsGiveNonFiniteLines) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double cx[n_coef] = {nan, 0, 0, 0};
  const double cy[n_coef] = {0, inf, 0, -1};
  std::string want;
  for (int line = 0; line < 21; ++line) want += "nan\tinf\n";
  std::FILE *fout1 = std::tmpfile();
  ASSERT_NE(fout1, nullptr);
  write_shape(cx, cy, fout1);
  EXPECT_EQ(contents(fout1), want);
  std::fclose(fout1);
}

}  // namespace
